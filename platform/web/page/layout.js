// Where the page puts its things for the screen as it is now: the picture (as index.html's CSS
// scales it), the row or column of buttons, the shade button, the area the cards are centred in
// and the replay's banner, all clear of the screen's edges and its notches (the safe-area
// insets). A plain function of the screen's size, so that a turn of the phone or a hidden
// picture cannot leave anything where the last screen had it.

const layoutSizes = {
    control: 48,  // CSS pixels: a thumb's width
    compactControl: 44,  // the least a finger can hit, over the picture where nothing else fits
    gap: 8,  // between neighbours
    edge: 8,  // from the screen's edges and notches
    shade: 96,
    smallestShade: 64,
    panelShare: 680 / 800,  // the game's field, left of its Time/Rest/Score panel
};

// view: {width, height, insets: {top, right, bottom, left}}; count: the buttons in the bar.
// Every box is {left, top, width, height} in CSS pixels.
export function screenLayout(view, count) {
    const s = layoutSizes;
    const {width, height, insets} = view;
    const pictureWidth = Math.min(width, (height * 4) / 3);
    const pictureHeight = (pictureWidth * 3) / 4;
    const picture = {
        left: (width - pictureWidth) / 2,
        top: (height - pictureHeight) / 2,
        width: pictureWidth,
        height: pictureHeight,
    };
    const safe = {
        left: insets.left + s.edge,
        top: insets.top + s.edge,
        right: width - insets.right - s.edge,
        bottom: height - insets.bottom - s.edge,
    };
    const run = (size) => count * size + (count - 1) * s.gap;
    const sideRoom = safe.right - (picture.left + picture.width);
    const belowRoom = safe.bottom - (picture.top + picture.height);
    if (sideRoom >= s.control && safe.bottom - safe.top >= run(s.control))
        return besideLayout(picture, safe, run(s.control));
    if (belowRoom >= s.control && safe.right - safe.left >= run(s.control))
        return belowLayout(picture, safe, run(s.control));
    return overLayout(picture, safe, count);
}

const box = (left, top, width, height) => ({left, top, width, height});
const between = (from, to) => ({from, size: Math.max(0, to - from)});

// Sideways: the bar a column in the right-hand letterbox, the shade button in the left-hand one.
function besideLayout(picture, safe, run) {
    const s = layoutSizes;
    const pictureRight = picture.left + picture.width;
    const barLeft = Math.min(pictureRight + (safe.right - pictureRight - s.control) / 2,
                             safe.right - s.control);
    const bar = box(barLeft, safe.top + (safe.bottom - safe.top - run) / 2, s.control, run);
    const leftRoom = picture.left - safe.left;
    const shadeSide = Math.min(s.shade, leftRoom, safe.bottom - safe.top);
    const shade = shadeSide >= s.smallestShade ?
        box(safe.left + (leftRoom - shadeSide) / 2, picture.top + (picture.height - shadeSide) / 2,
            shadeSide, shadeSide) :
        null;
    const across = between(safe.left, barLeft - s.gap);
    const cards = box(across.from, safe.top, across.size, safe.bottom - safe.top);
    const bannerRoom = between(safe.left, picture.left - s.gap);
    const banner = bannerRoom.size >= 120 ?
        box(bannerRoom.from, safe.top, bannerRoom.size, safe.bottom - safe.top) :
        overField(picture);
    return {mode: 'beside', picture, bar, controlSize: s.control, shade, cards, banner};
}

// Upright: the bar a row at the foot of the screen, where a thumb reaches, the shade button
// beside it on the left, or above it where the row leaves no room.
function belowLayout(picture, safe, run) {
    const s = layoutSizes;
    const pictureBottom = picture.top + picture.height;
    const bar = box(safe.right - run, safe.bottom - s.control, run, s.control);
    const besideBar = bar.left - s.gap - safe.left;
    const aboveBar = bar.top - s.gap - (pictureBottom + s.gap);
    let shade = null;
    if (Math.min(besideBar, s.shade, safe.bottom - pictureBottom - s.gap) >= s.smallestShade) {
        const side = Math.min(besideBar, s.shade, safe.bottom - pictureBottom - s.gap);
        shade = box(safe.left, safe.bottom - side, side, side);
    } else if (Math.min(s.shade, aboveBar) >= s.smallestShade) {
        const side = Math.min(s.shade, aboveBar);
        shade = box(safe.left, bar.top - s.gap - side, side, side);
    }
    const cards = box(safe.left, safe.top, safe.right - safe.left, bar.top - s.gap - safe.top);
    const bannerRoom = between(pictureBottom + s.gap, bar.top - s.gap);
    const banner = bannerRoom.size >= 64 ?
        box(safe.left, bannerRoom.from, safe.right - safe.left, bannerRoom.size) :
        overField(picture);
    return {mode: 'below', picture, bar, controlSize: s.control, shade, cards, banner};
}

// No letterbox to speak of: the bar over the top-left of the picture, which the game leaves
// for its top bar, and the shade switched by a second finger alone.
function overLayout(picture, safe, count) {
    const s = layoutSizes;
    const size = s.compactControl;
    const left = Math.max(picture.left + s.edge, safe.left);
    const top = Math.max(picture.top + s.edge, safe.top);
    const perRow = Math.max(1, Math.floor((safe.right - left + s.gap) / (size + s.gap)));
    const rows = Math.ceil(count / perRow);
    const across = Math.min(count, perRow);
    const bar = box(left, top, across * size + (across - 1) * s.gap,
                    rows * size + (rows - 1) * s.gap);
    const cardsTop = bar.top + bar.height + s.gap;
    const cards = box(safe.left, cardsTop, safe.right - safe.left, safe.bottom - cardsTop);
    return {mode: 'over', picture, bar, controlSize: size, shade: null, cards,
            banner: overField(picture)};
}

// The foot of the game's field, leaving its score panel clear: the banner's place of last resort.
// Its height is the banner's own, its top the field's foot, which it stands on.
function overField(picture) {
    return box(picture.left, picture.top + picture.height, picture.width * layoutSizes.panelShare,
               null);
}
