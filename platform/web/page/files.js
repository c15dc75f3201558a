// The page's files: the list in files.json, the title's pictures and effects fetched and decoded
// before the game starts and the rest while the title plays, the music decoded once for every
// game. A file that cannot be had or decoded is left out as broken: the game's load of it fails
// (saying why), and the game goes on.

export async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok)
        throw new Error(`${url}: ${response.status}`);
    return response.arrayBuffer();
}

const decodePicture = (bytes) => createImageBitmap(new Blob([bytes]));

// What index.html preloads for the first frame (the list of files and the title's pictures),
// asked for as the page's script starts, before the page sets itself up: an answer that comes
// while the page is busy waits for it, and the title's pictures are decoded as soon as they are
// in. Each is taken once, by its first load.
const early = new Map();
export function askEarly() {
    for (const link of document.querySelectorAll('link[rel="preload"][as="fetch"]')) {
        const url = link.getAttribute('href');
        if (url.endsWith('.wasm') || url.endsWith('.ogg'))
            continue;  // streamed into the compiler (games.js); the effects wait for a press
        const bytes = fetchBytes(url);
        early.set(url, url.endsWith('.png') ? bytes.then(decodePicture) : bytes);
        early.get(url).catch(() => {});  // said by the load that takes it
    }
}
function takeEarly(url, ask) {
    const asked = early.get(url);
    early.delete(url);
    return asked || ask(url);
}

async function loadPicture(page, path) {
    try {
        const bitmap = await takeEarly(path, (url) => fetchBytes(url).then(decodePicture));
        page.assets.pictures.set(
            path, {path, bitmap, width: bitmap.width, height: bitmap.height});
    } catch (e) {
        page.assets.broken.add(path);
    }
}
async function loadSound(page, path, url) {
    try {
        page.assets.sounds.set(path, await page.decodeSound(await fetchBytes(url)));
    } catch (e) {
        page.assets.broken.add(path);
    }
}

// Gives the page its decodeSound and musicBuffer; load(programIn) fetches the files.
export function makeFiles(page) {
    let decoder = null;
    const musicBuffers = new Map();
    const decodeSound = (bytes) => decoder.decodeAudioData(bytes);
    page.decodeSound = decodeSound;
    // No music is heard before the first press: none is fetched before the first frame.
    page.musicBuffer = (url) => {
        if (!musicBuffers.has(url)) {
            musicBuffers.set(
                url, page.afterFirstFrame.then(() => fetchBytes(url)).then(decodeSound));
        }
        return musicBuffers.get(url);
    };

    // The program starts while the files its title loads are on their way (files.json lists them
    // first), and its loads wait for them; the rest follow once the title's first frame is shown,
    // while the title plays: the title's music first, so that it is ready by the first press, then
    // everything else. A load of a file still on its way waits for it, and starts it.
    async function load() {
        const files =
            JSON.parse(new TextDecoder().decode(await takeEarly('files.json', fetchBytes)));
        page.assets.music = files.music;
        // Decoding needs no running audio: an offline context does it before the first press.
        decoder = new OfflineAudioContext(2, 1, 44100);
        const loadFile = (path) => (path in files.sounds ?
                                        loadSound(page, path, files.sounds[path]) :
                                        loadPicture(page, path));
        const arrive = (path, when) => {
            const done =
                when.then(() => loadFile(path)).then(() => page.assets.arriving.delete(path));
            page.assets.arriving.set(path, done);
            return done;
        };
        const first = new Set(files.first);
        let laterMayStart;
        const laterStart = new Promise((resolve) => { laterMayStart = resolve; });
        Promise.all(files.first.map((path) => arrive(path, Promise.resolve())))
            .then(() => performance.mark('zuvelo:title-files'));
        [...files.pictures, ...Object.keys(files.sounds)]
            .filter((path) => !first.has(path))
            .forEach((path) => arrive(path, laterStart));
        // A scene that asks for one of them sends them all on their way at once.
        page.assets.wanted = (path) => first.has(path) || laterMayStart();
        page.afterFirstFrame.then(() => {
            // The title's music first, for a few seconds at most: a decoder that stalls (a busy
            // machine, a browser's own limit) holds back no scene.
            const titleMusic = files.music[files.firstMusic];
            const decoded = titleMusic && page.musicBuffer(titleMusic).catch(() => {});
            return Promise.race([decoded, new Promise((resolve) => setTimeout(resolve, 3000))]);
        }).then(() => {
            laterMayStart();
            Object.values(files.music).forEach((url) => page.musicBuffer(url).catch(() => {}));
        });
        // The face is measured when the game makes its fonts: it must be in before the program.
        await document.fonts.load('20px "Zuvelo Light"', '0123456789\u221e');
    }
    return {load};
}
