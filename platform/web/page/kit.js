// The web kit as the game's program sees it (through webImports.js): one per game, made by the
// page, joining the drawing and audio halves with the window, input and clock.
import {makeAudio} from './kitAudio.js';
import {makeDrawing} from './kitDrawing.js';
import {makePacer} from './pacing.js';

// Longest stretch of the game's own work without handing the page back to the browser.
const longestBusyMs = 100;

export function makeKit(page, onEnded) {
    const drawing = makeDrawing(page);
    const audio = makeAudio(page);
    let handedBackAt = performance.now();
    let ended = false;
    // A game given up for another (a replay dropped onto the page) never wakes from its wait,
    // even one that began before.
    const never = new Promise(() => {});
    const unlessEnded = (promise) => promise.then((value) => (ended ? never : value));

    const pacer = makePacer(page.now, page.timeScale);

    const kit = {
        ...drawing,
        ...audio,
        // readFile(path) gives the bytes of a file of the program's own, or null.
        init(width, height, readFile) {
            page.readFile = readFile;
            if (drawing.init(width, height) !== 0)
                return -1;
            audio.initAudio();
            page.startClock();
            return 0;
        },
        end() {
            drawing.endDrawing();
            audio.endAudio();
        },
        setCaption(text) { document.title = text; },
        setCursorVisible(show) { page.setCursorHidden(!show); },

        now() { return page.now(); },
        sleepUntil(ms) {
            // A sleep that only spun gave the browser nothing: the next yield stays due, or a
            // fast clock with short frames would never let the page answer.
            return unlessEnded(new Promise((resolve) => pacer.sleepUntil(ms, (yielded) => {
                if (yielded)
                    handedBackAt = performance.now();
                page.waitEnded();
                resolve();
            })));
        },
        yieldDue() { return performance.now() - handedBackAt > longestBusyMs; },
        yieldNow() {
            return unlessEnded(new Promise((resolve) => setTimeout(() => {
                                               handedBackAt = performance.now();
                                               resolve();
                                           }, 0)));
        },
        hidden() { return page.held(); },
        whenVisible() { return unlessEnded(page.whenVisible()); },
        loadImage(file, maxSide) {
            const got = drawing.loadImage(file, maxSide);
            return typeof got === 'number' ? got : unlessEnded(got);
        },
        loadSound(file, buffers) {
            const got = audio.loadSound(file, buffers);
            return typeof got === 'number' ? got : unlessEnded(got);
        },

        mousePos() {
            return [page.input.x, page.input.y];
        },
        takeButtons() {
            const buttons = page.input.held | page.input.pressed;
            page.input.pressed = 0;
            return buttons;
        },
        takeKey(code) {
            if (code !== 1)
                return 0;  // Escape is the only key the game asks about
            const down = page.input.escapeHeld || page.input.escapePressed;
            page.input.escapePressed = false;
            return down ? 1 : 0;
        },
        // Input as the page's listeners leave it, for the kit's contract suite.
        testPress(buttons) { page.input.pressed |= buttons; },
        testEscapeTap() { page.input.escapePressed = true; },
        // Once per game, whether main returned or the program called exit.
        gameEnded(status) {
            if (ended)
                return;
            ended = true;
            kit.end();
            onEnded(status);
        },
        abandon() {
            if (ended)
                return;
            ended = true;
            kit.end();
        },
    };
    return kit;
}
