// The web kit's pictures, shapes and text, drawn straight into the page's canvas: the browser
// shows it only when the game's frame loop hands the page back, by then the frame is whole.

// What a load that fails answers instead of a handle, so that the program can say why
// (webMedia.cpp keeps the same numbers).
export const loadFailed = {
    missing: -1,
    undecodable: -2,
    tooLarge: -3,
    kitDown: -4,
    notRendered: -5
};

// The picture's path as the game names it ("./pic/x.png") turned into the page's ("pic/x.png").
export function pagePath(file) { return file.replace(/^(\.\/)+/, ''); }

// Where a picture's larger source is kept: in large/ beside it (platform/common/largeSource.h).
function largeSourcePath(path) {
    const name = path.lastIndexOf('/') + 1;
    return path.slice(0, name) + 'large/' + path.slice(name);
}

function cssColor(color) { return '#' + ((color >>> 0) & 0xffffff).toString(16).padStart(6, '0'); }

// The squared distance from a disc's centre within which a pixel's centre lies in the disc of
// radius r: within r + 1/2, which for whole squared distances is r^2 + r. Within r alone, the top,
// bottom, left and right rows would be a lone pixel each.
const discLimit = (r) => r * r + r;

// The rows of a disc of radius r as the other kits fill them, and for an outline only the pixels
// outside the disc of r - 1.
function discPath(r, fill) {
    const path = new Path2D();
    const inner = discLimit(r - 1);
    for (let dy = -r; dy <= r; ++dy) {
        const half = Math.floor(Math.sqrt(discLimit(r) - dy * dy));
        const hole =
            fill || r === 0 || dy * dy > inner ? -1 : Math.floor(Math.sqrt(inner - dy * dy));
        if (hole < 0) {
            path.rect(-half, dy, 2 * half + 1, 1);
        } else {
            path.rect(-half, dy, half - hole, 1);
            path.rect(hole + 1, dy, half - hole, 1);
        }
    }
    return path;
}

// A string's pixels as the desktop kit draws them: no smoothing, each pixel in or out. The
// canvas smooths its text, so the string is written once into a canvas of its own and each pixel
// kept whole where the smoothed text covers at least half of it.
function solidText(f, text, color) {
    const pad = Math.ceil(f.cell / 4);  // room for strokes reaching outside the advance and cell
    const scratch = document.createElement('canvas');
    const g = scratch.getContext('2d', {willReadFrequently: true});
    g.font = f.css;
    scratch.width = Math.max(1, Math.ceil(g.measureText(text).width) + 2 * pad);
    scratch.height = Math.ceil(f.cell) + 2 * pad;
    g.font = f.css;  // a canvas forgets its state when it is sized
    g.fillStyle = cssColor(color);
    g.fillText(text, pad, pad + f.ascent);
    const pixels = g.getImageData(0, 0, scratch.width, scratch.height);
    const rgb = [(color >>> 16) & 255, (color >>> 8) & 255, color & 255];
    for (let i = 0; i < pixels.data.length; i += 4) {
        const inside = pixels.data[i + 3] >= 128;
        pixels.data.set(inside ? [...rgb, 255] : [0, 0, 0, 0], i);
    }
    g.putImageData(pixels, 0, 0);
    return {canvas: scratch, pad};
}

export function makeDrawing(page) {
    const images = new Map();
    const fonts = new Map();
    const discs = new Map();
    const texts = new Map();  // the strings drawn lately: the game draws the same few every frame
    const keptTexts = 256;
    // The desktop kit's light face; the browser's own sans-serif for any sign it lacks.
    const faces = '"Zuvelo Light", sans-serif';
    let next = {image: 0, font: 0};
    let ctx = null;

    // Pictures drawn opaque (trans 0) keep their colours and lose their transparency.
    function opaqueOf(pic) {
        if (!pic.opaqueCopy) {
            const copy = document.createElement('canvas');
            copy.width = pic.width;
            copy.height = pic.height;
            const g = copy.getContext('2d');
            g.fillStyle = '#000';
            g.fillRect(0, 0, pic.width, pic.height);
            g.drawImage(pic.bitmap, 0, 0);
            pic.opaqueCopy = copy;
        }
        return pic.opaqueCopy;
    }

    // What a picture shown w x h pixels large is drawn from: its larger source, when it has one
    // and is shown larger than itself, so that it stays sharp.
    function source(image, trans, w = 0, h = 0) {
        const pic = ctx && images.get(image);
        if (!pic)
            return null;
        const shown = pic.large && (w > pic.width || h > pic.height) ? pic.large : pic;
        return {pic, from: trans ? shown.bitmap : opaqueOf(shown)};
    }

    // A fetched picture's larger source is one the page fetched too; one of the program's own
    // files has it in the program's files. One that cannot be decoded or is not larger is left
    // out: the picture is drawn from its own file. A larger source still on its way (the page
    // fetches them after the title's first frame, which draws none of them large) is taken
    // when it comes: until then the picture is drawn from its own file.
    function withLargeSource(pic, file) {
        if (pic.large !== undefined)
            return pic;
        const arriving = page.assets.arriving.get(largeSourcePath(pic.path));
        if (arriving) {
            arriving.then(() => withLargeSource(pic, file));
            return pic;
        }
        const fetched = page.assets.pictures.get(largeSourcePath(pic.path));
        const larger = (big) => big && big.width > pic.width && big.height > pic.height;
        if (fetched || page.assets.broken.has(largeSourcePath(pic.path))) {
            pic.large = larger(fetched) ? fetched : null;
            return pic;
        }
        const bytes = page.readFile(largeSourcePath(file));
        pic.large = null;
        if (!bytes)
            return pic;
        return createImageBitmap(new Blob([bytes])).then((bitmap) => {
            const big = {path: largeSourcePath(pic.path), bitmap, width: bitmap.width,
                         height: bitmap.height};
            pic.large = larger(big) ? big : null;
            return pic;
        }, () => pic);
    }

    // One triangle of a picture: the picture's corners a, b, c (in its own pixels) go to the
    // screen points p, q, s; drawn through a clip so that its neighbour meets it edge to edge.
    function imageTriangle(from, uv, screen) {
        const [[u0, v0], [u1, v1], [u2, v2]] = uv;
        const [[x0, y0], [x1, y1], [x2, y2]] = screen;
        const det = (u1 - u0) * (v2 - v0) - (u2 - u0) * (v1 - v0);
        if (det === 0)
            return;
        const a = ((x1 - x0) * (v2 - v0) - (x2 - x0) * (v1 - v0)) / det;
        const b = ((y1 - y0) * (v2 - v0) - (y2 - y0) * (v1 - v0)) / det;
        const c = ((x2 - x0) * (u1 - u0) - (x1 - x0) * (u2 - u0)) / det;
        const d = ((y2 - y0) * (u1 - u0) - (y1 - y0) * (u2 - u0)) / det;
        ctx.save();
        ctx.beginPath();
        ctx.moveTo(x0, y0);
        ctx.lineTo(x1, y1);
        ctx.lineTo(x2, y2);
        ctx.closePath();
        ctx.clip();
        ctx.transform(a, b, c, d, x0 - a * u0 - c * v0, y0 - b * u0 - d * v0);
        ctx.drawImage(from, 0, 0);
        ctx.restore();
    }

    return {
        init(width, height) {
            page.canvas.width = width;
            page.canvas.height = height;
            ctx = page.canvas.getContext('2d', {alpha: false});
            return ctx ? 0 : -1;
        },
        endDrawing() {
            images.clear();
            fonts.clear();
            ctx = null;
        },

        // A handle at once for a picture the page fetched; else a promise of one for a file of the
        // program's, decoded by the browser.
        loadImage(file, maxSide) {
            const path = pagePath(file);
            const take = (pic) => {
                if (!ctx)
                    return loadFailed.kitDown;
                if (pic.width > maxSide || pic.height > maxSide)
                    return loadFailed.tooLarge;
                images.set(next.image, pic);
                return next.image++;
            };
            const takeWithLarge = (pic) => {
                const ready = withLargeSource(pic, file);
                return ready instanceof Promise ? ready.then(take) : take(ready);
            };
            const fetched = page.assets.pictures.get(path);
            if (!ctx)
                return take(fetched);
            const arriving = page.assets.arriving.get(path);
            if (arriving) {  // still on its way: the page fetches the title's files first
                page.assets.wanted?.(path);
                return arriving.then(() => this.loadImage(file, maxSide));
            }
            if (fetched)
                return takeWithLarge(fetched);
            if (page.assets.broken.has(path))
                return loadFailed.undecodable;
            const bytes = page.readFile(file);
            if (!bytes)
                return loadFailed.missing;
            return createImageBitmap(new Blob([bytes]))
                .then(
                    (bitmap) =>
                        takeWithLarge({path, bitmap, width: bitmap.width, height: bitmap.height}),
                    () => loadFailed.undecodable);
        },
        imageSize(image) {
            const pic = images.get(image);
            return pic ? [pic.width, pic.height] : null;
        },
        releaseImage(image) { return images.delete(image) ? 0 : -1; },
        releaseAllImages() { images.clear(); },
        liveImages() { return Array.from(images.values(), (pic) => pic.path); },

        clear() {
            ctx.fillStyle = '#000';
            ctx.fillRect(0, 0, page.canvas.width, page.canvas.height);
            page.frameBegun();
        },
        rect(x, y, w, h, color, fill) {
            if (!ctx)
                return;
            if (fill) {
                ctx.fillStyle = cssColor(color);
                ctx.fillRect(x, y, w, h);
            } else {
                ctx.strokeStyle = cssColor(color);
                ctx.lineWidth = 1;
                ctx.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
            }
        },
        disc(x, y, r, color, fill) {
            if (!ctx)
                return;
            const key = r * 2 + (fill ? 1 : 0);
            if (!discs.has(key))
                discs.set(key, discPath(r, fill));
            ctx.fillStyle = cssColor(color);
            ctx.translate(x, y);
            ctx.fill(discs.get(key));
            ctx.setTransform(1, 0, 0, 1, 0, 0);
        },
        tri(x1, y1, x2, y2, x3, y3, color, fill) {
            if (!ctx)
                return;
            ctx.beginPath();
            ctx.moveTo(x1 + 0.5, y1 + 0.5);
            ctx.lineTo(x2 + 0.5, y2 + 0.5);
            ctx.lineTo(x3 + 0.5, y3 + 0.5);
            ctx.closePath();
            if (fill) {
                ctx.fillStyle = cssColor(color);
                ctx.fill();
            } else {
                ctx.strokeStyle = cssColor(color);
                ctx.lineWidth = 1;
                ctx.stroke();
            }
        },

        imageCentered(cx, cy, w, h, angle, image, trans, flip) {
            const drawn = source(image, trans, w, h);
            if (!drawn)
                return -1;
            if (angle === 0 && !flip) {
                ctx.drawImage(drawn.from, cx - w / 2, cy - h / 2, w, h);
                return 0;
            }
            ctx.translate(cx, cy);
            ctx.rotate(angle);  // y points down the screen, so a positive angle turns clockwise
            if (flip)
                ctx.scale(-1, 1);
            ctx.drawImage(drawn.from, -w / 2, -h / 2, w, h);
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            return 0;
        },
        imageCorners(c, image, trans) {
            const drawn = source(image, trans);
            if (!drawn)
                return -1;
            const [x1, y1, x2, y2, x3, y3, x4, y4] = c;
            const {width: w, height: h} = drawn.pic;
            if (y1 === y2 && y3 === y4 && x1 === x4 && x2 === x3) {
                // Along the screen's axes: one scaled copy, mirrored when the corners are swapped.
                ctx.translate(x1, y1);
                ctx.scale(Math.sign(x2 - x1) || 1, Math.sign(y4 - y1) || 1);
                ctx.drawImage(drawn.from, 0, 0, Math.abs(x2 - x1), Math.abs(y4 - y1));
                ctx.setTransform(1, 0, 0, 1, 0, 0);
                return 0;
            }
            imageTriangle(drawn.from, [[0, 0], [w, 0], [w, h]], [[x1, y1], [x2, y2], [x3, y3]]);
            imageTriangle(drawn.from, [[0, 0], [w, h], [0, h]], [[x1, y1], [x3, y3], [x4, y4]]);
            return 0;
        },

        // A face whose cell (ascent and descent of the face's own line) is cellHeight pixels.
        createFont(cellHeight, maxFonts) {
            if (!ctx || fonts.size >= maxFonts)
                return -1;
            ctx.font = `100px ${faces}`;
            const m = ctx.measureText('0');
            const cell = m.fontBoundingBoxAscent + m.fontBoundingBoxDescent;
            const px = (cellHeight * 100) / cell;
            const ascent = (m.fontBoundingBoxAscent * px) / 100;
            fonts.set(
                next.font, {id: next.font, css: `${px}px ${faces}`, ascent, cell: cellHeight});
            return next.font++;
        },
        releaseFont(font) {
            return fonts.delete(font) ? 0 : -1;  // its strings leave the cache with the others
        },
        text(x, y, text, color, font) {
            const f = ctx && fonts.get(font);
            if (!f)
                return -1;
            if (text === '')
                return 0;
            const key = `${f.id} ${color} ${text}`;
            let drawn = texts.get(key);
            if (!drawn) {
                if (texts.size >= keptTexts)
                    texts.clear();
                drawn = solidText(f, text, color);
                texts.set(key, drawn);
            }
            ctx.drawImage(drawn.canvas, x - drawn.pad, y - drawn.pad);
            return 0;
        },
    };
}
