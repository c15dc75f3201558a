// The browser suite: the page built by tools/build-web, played in headless Chromium with real
// mouse and key input, its screen read from screenshots and its state through raw DevTools calls.
'use strict';

const {describe, test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {PNG} = require('pngjs');
const {repo, serve, launch, evaluateRaw, pageState, waitForState, savedRecording, nativeReplay} =
    require('./browser.js');

const titleBackground = [240, 240, 100];
const startCentre = [400, 450];
const scoreControl = [780, 20];  // inside the control picture in the top-right corner
const roundTimeScale = 5;        // the clock's test knob: a whole round in a fraction of its time

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const hasPicture = (name) => (state) => state.pictures.includes(`pic/${name}`);

let server;
let browser;

before(async () => {
    server = await serve();
    browser = await launch();
});

after(async () => {
    await browser?.close();
    server?.close();
});

// A new page in a browser context of its own (its own storage), its console errors collected.
async function openGame({query = '', viewport = { width: 800, height: 600 }} = {}) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewport(viewport);
    await page.goto(server.url + query);
    await waitForState(
        page, (s) => s.running && s.frames > 5 && hasPicture('start.png')(s), 'title');
    return {context, page, errors};
}

async function screenshot(page) {
    return PNG.sync.read(Buffer.from(await page.screenshot({type: 'png'})));
}

function pixel(png, x, y) {
    const i = (y * png.width + x) * 4;
    return [png.data[i], png.data[i + 1], png.data[i + 2]];
}

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 3);

// Opaque pixels of a picture that the screen does not show where the game centres it.
function pictureMisses(png, file, [cx, cy], [left, top]) {
    const pic = PNG.sync.read(fs.readFileSync(path.join(repo, file)));
    const x0 = left + cx - Math.trunc(pic.width / 2);
    const y0 = top + cy - Math.trunc(pic.height / 2);
    let misses = 0;
    let opaque = 0;
    for (let y = 0; y < pic.height; ++y) {
        for (let x = 0; x < pic.width; ++x) {
            if (pic.data[(y * pic.width + x) * 4 + 3] !== 255)
                continue;
            ++opaque;
            if (!near(pixel(pic, x, y), pixel(png, x0 + x, y0 + y)))
                ++misses;
        }
    }
    return {misses, opaque};
}

async function readTable(page) {
    return evaluateRaw(page, `(() => {
    const bytes = window.zuveloPage.module.FS.readFile('/zuvelo/HiScore.dat');
    return Array.from(new Int32Array(bytes.buffer, bytes.byteOffset, 5));
  })()`);
}

async function writeTable(page, scores) {
    await evaluateRaw(
        page,
        `new Promise((resolve, reject) => {
    const FS = window.zuveloPage.module.FS;
    FS.writeFile('/zuvelo/HiScore.dat', new Uint8Array(new Int32Array(${
            JSON.stringify(scores)}).buffer));
    FS.syncfs(false, (err) => (err ? reject(err) : resolve(true)));
  })`);
}

// A left click whose shot lands: the press, then frames enough for it to land and the gun to
// be ready again.
async function shoot(page, [x, y]) {
    const {frames} = await pageState(page);
    await page.mouse.click(x, y);
    await waitForState(page, (s) => s.frames > frames + 45, 'the shot to land');
}

describe('the page', () => {
    test('shows the title, scaled to fit the window with its shape kept', async () => {
        // The window's size, and where the 800 x 600 picture must then lie within it.
        const cases = [
            {viewport: {width: 800, height: 600}, at: [0, 0], bars: []},
            {viewport: {width: 1200, height: 600}, at: [200, 0], bars: [[100, 300], [1100, 300]]},
            {viewport: {width: 800, height: 900}, at: [0, 150], bars: [[400, 75], [400, 825]]},
        ];
        for (const {viewport, at, bars} of cases) {
            const {context, page} = await openGame({viewport});
            const png = await screenshot(page);
            const where = `in a ${viewport.width} x ${viewport.height} window`;
            for (const [x, y] of bars)
                assert.deepEqual(pixel(png, x, y), [0, 0, 0], `bar ${where}`);
            assert.ok(
                near(pixel(png, at[0] + 400, at[1] + 330), titleBackground), `background ${where}`);
            const {misses, opaque} = pictureMisses(png, 'pic/start.png', startCentre, at);
            assert.ok(
                opaque > 0 && misses < opaque / 100,
                `start picture ${where}: ${misses} of ${opaque} off`);
            await context.close();
        }
    });

    test('hides the cursor over the game', async () => {
        const {context, page} = await openGame();
        assert.equal(
            await evaluateRaw(page, 'getComputedStyle(document.querySelector("#screen")).cursor'),
            'none');
        await context.close();
    });

    test('starts the game on a real press on the start picture', async () => {
        const {context, page} = await openGame();
        await shoot(page, [100, 330]);  // beside it: the title stays
        assert.ok(!hasPicture('go.png')(await pageState(page)));
        await page.mouse.click(...startCentre);
        await waitForState(page, hasPicture('go.png'), 'the game scene');
        await context.close();
    });

    test(
        'stays silent until the first press, music counting as playing, and sounds after it',
        async () => {
            const {context, page} = await openGame();
            await waitForState(page, (s) => s.frames > 60, 'a second of the title');
            const before = await pageState(page);
            assert.equal(before.audio, 'none');
            assert.equal(before.sourcesStarted, 0);
            assert.equal(before.music, 1);
            await page.mouse.click(100, 330);
            await waitForState(page, (s) => s.audio === 'running' && s.sourcesStarted > 0, 'sound');
            await context.close();
        });

    test('pauses while the tab is hidden and goes on when it is shown', async () => {
        const {context, page} = await openGame();
        const other = await context.newPage();
        await other.bringToFront();
        const hidden = await waitForState(page, (s) => s.hidden, 'the tab hidden');
        await sleep(1000);
        const later = await pageState(page);
        assert.ok(
            later.frames - hidden.frames <= 1,
            `${later.frames - hidden.frames} frames while hidden`);
        await page.bringToFront();
        await waitForState(page, (s) => !s.hidden && s.frames > later.frames + 10, 'frames again');
        await context.close();
    });

    test('ends on Escape with a card whose button starts a new game', async () => {
        const {context, page} = await openGame();
        await page.keyboard.press('Escape');
        await waitForState(page, (s) => s.ended, 'the end');
        const button = await page.$('#end button');
        assert.equal(await button.evaluate((b) => b.textContent), 'Play again');
        assert.ok(await button.isVisible());
        assert.equal(await evaluateRaw(page, 'getComputedStyle(document.body).cursor'), 'auto');
        assert.deepEqual(
            pixel(await screenshot(page), 400, 500), [0, 0, 0], 'the game left showing');
        await page.keyboard.press('Escape');  // once more on the card: not the next game's
        const box = await button.boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        const again = await waitForState(page, (s) => s.games === 2 && s.running, 'a new game');
        await waitForState(
            page, (s) => s.frames > again.frames + 10 && hasPicture('start.png')(s), 'its title');
        assert.ok(!(await button.isVisible()));
        assert.ok(
            near(pixel(await screenshot(page), 400, 330), titleBackground), 'the title unseen');
        await context.close();
    });

    test('runs without browser storage, saying so once', async () => {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        const warnings = [];
        page.on('console', (m) => m.type() === 'warn' && warnings.push(m.text()));
        await page.evaluateOnNewDocument(
            () => Object.defineProperty(window, 'indexedDB', {value: null}));
        await page.goto(server.url);
        await waitForState(page, (s) => s.running && s.frames > 30, 'the title without storage');
        assert.equal(
            warnings.filter((w) => /storage is unavailable/.test(w)).length, 1,
            warnings.join('\n'));
        await context.close();
    });

    // The round's recording, as saved from its card, for the native replay after it.
    let roundRecording = null;

    test(
        'plays a whole round to the scores and back, offers its recording, and the saved table ' +
            'survives a reload',
        async () => {
            const {context, page, errors} = await openGame({query: `?timescale=${roundTimeScale}`});
            const said = [];
            page.on('console', (m) => said.push(m.text()));
            // A table the round's score of 0 climbs into, above the negative entries.
            await writeTable(page, [50, 40, 0, -1, -2]);
            await page.reload();
            await waitForState(page, (s) => s.running && hasPicture('start.png')(s), 'the title');
            await page.mouse.click(...startCentre);
            await waitForState(page, hasPicture('goko.png'), 'the score scene', 300000);
            await shoot(page, scoreControl);  // skips the count-up
            await shoot(page, scoreControl);  // back to the title, saving the table
            await waitForState(
                page, (s) => hasPicture('start.png')(s) && !hasPicture('goko.png')(s),
                'the title again');
            await page.keyboard.press('Escape');
            await waitForState(page, (s) => s.ended, 'the end card');
            assert.deepEqual(errors, []);
            assert.deepEqual(said.filter((line) => line.startsWith('score: ')), ['score: 0']);
            roundRecording = await savedRecording(page);
            await page.reload();
            await waitForState(page, (s) => s.running, 'the game after a reload');
            assert.deepEqual(await readTable(page), [50, 40, 0, 0, -1]);
            await context.close();
        });

    // Its state checks hold only once the page draws the same random numbers as the desktop.
    test(
        'the round played in the page replays natively, every check matching',
        {todo: 'the page\'s C library has a generator of its own until the game has one'}, () => {
            assert.ok(roundRecording, 'the round left no recording');
            const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zuvelo-'));
            const file = path.join(folder, 'round.zrec');
            fs.writeFileSync(file, roundRecording);
            const native = nativeReplay(file);
            fs.rmSync(folder, {recursive: true});
            assert.equal(native.status, 0, native.out);
            assert.equal(native.out, 'score: 0\n');
        });
});
