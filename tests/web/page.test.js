// The browser suite: the page built by tools/build-web, played in headless Chromium with real
// mouse and key input, its screen read from screenshots and its state through raw DevTools calls.
'use strict';

const {describe, test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {isDeepStrictEqual} = require('node:util');
const {PNG} = require('pngjs');
const {
    repo,
    servedBrowser,
    openPage,
    evaluateRaw,
    pageState,
    waitForState,
    savedRecording,
    nativeReplay,
} = require('./browser.js');

const titleBackground = [240, 240, 100];
const startCentre = [400, 450];
const scoreControl = [780, 20];  // inside the control picture in the top-right corner
const roundTimeScale = 5;        // the clock's test knob: a whole round in a fraction of its time

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const hasPicture = (name) => (state) => state.pictures.includes(`pic/${name}`);

const suite = servedBrowser();

// A new page in a browser context of its own (its own storage), its console errors collected.
async function openGame({query = '', viewport = { width: 800, height: 600 }} = {}) {
    const {context, page, errors} = await openPage(suite.browser, suite.server.url + query, {viewport});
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

// The stored table entry as the page keeps it in IndexedDB: JavaScript that evaluates to the
// value stored under the table's key (or undefined), and that replaces it.
const storedEntry = `new Promise((resolve, reject) => {
    const open = indexedDB.open('/zuvelo');
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/zuvelo/HiScore.dat');
      get.onsuccess = () => { db.close(); resolve(get.result); };
      get.onerror = () => reject(get.error);
    };
  })`;
function storeEntry(page, expression) {
    return evaluateRaw(page, `new Promise((resolve, reject) => {
    const open = indexedDB.open('/zuvelo');
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put(${expression}, '/zuvelo/HiScore.dat');
      tx.oncomplete = () => { db.close(); resolve(true); };
      tx.onerror = () => reject(tx.error);
    };
  })`);
}
const tableEntry = (scores) => `{timestamp: new Date(), mode: 0o100644,
    contents: new Uint8Array(new Int32Array(${JSON.stringify(scores)}).buffer)}`;

// The table in the browser's storage, or null when none is stored.
// The stored table's scores; a stored file that holds no whole number of them (one the page is
// still to replace) as its length in bytes.
async function storedTable(page) {
    return evaluateRaw(page, `${storedEntry}.then((entry) => {
      if (!entry || !entry.contents)
        return null;
      const bytes = new Uint8Array(entry.contents).slice();
      return bytes.length % 4 ? {bytes: bytes.length} : Array.from(new Int32Array(bytes.buffer));
    })`);
}

// The game's own file, once the page has put the stored table into it: the game starts without
// waiting for it.
async function readTable(page) {
    return evaluateRaw(page, `window.zuveloPage.tableRead().then(() => {
    const bytes = window.zuveloPage.module.FS.readFile('/zuvelo/HiScore.dat');
    return Array.from(new Int32Array(bytes.buffer, bytes.byteOffset, 5));
  })`);
}

async function writeTable(page, scores) {
    await storeEntry(page, tableEntry(scores));
}

// The table written into the game's own file, as the game's save writes it.
async function gameWrites(page, scores) {
    await evaluateRaw(page, `window.zuveloPage.tableRead().then(() =>
      window.zuveloPage.module.FS.writeFile('/zuvelo/HiScore.dat',
        new Uint8Array(new Int32Array(${JSON.stringify(scores)}).buffer)))`);
}

// The page's notes of saves not yet stored, as localStorage holds them.
function unsavedNotes(page) {
    return evaluateRaw(page, `Object.keys(localStorage).filter(
      (key) => key.startsWith('zuvelo.unsavedScores.'))`);
}

// Another tab's transaction on the table's store, kept open until the returned function ends it:
// the page's own transactions wait behind it, as behind a slow disk.
async function holdStorage(context) {
    const holder = await context.newPage();
    await holder.goto(suite.server.url + 'files.json');
    await evaluateRaw(holder, `new Promise((resolve, reject) => {
      const open = indexedDB.open('/zuvelo');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const store = open.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
        window.held = true;
        const keep = () => { if (window.held) store.get('nothing').onsuccess = keep; };
        keep();
        resolve(true);
      };
    })`);
    return async () => {
        await evaluateRaw(holder, 'window.held = false');
        await holder.close();
    };
}

async function waitForStored(page, scores, what) {
    const end = Date.now() + 20000;
    let table = null;
    while (Date.now() < end) {
        table = await storedTable(page);
        if (JSON.stringify(table) === JSON.stringify(scores))
            return;
        await sleep(100);
    }
    assert.fail(`${what}: stored ${JSON.stringify(table)}, not ${JSON.stringify(scores)}`);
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
            {viewport: {width: 1200, height: 600}, at: [200, 0], bars: [[100, 20], [1100, 580]]},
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

    test('starts on the title\'s files alone, and a scene waits for a file still on its way',
         async () => {
             const held = [];  // the game scene's files, held back until released
             let release;
             const released = new Promise((resolve) => { release = resolve; });
             const {context, page} = await openPage(suite.browser, suite.server.url, {
                 prepare: async (page) => {
                     await page.setRequestInterception(true);
                     page.on('request', (request) => {
                         if (/(pic\/go\.png|sound\/queCount1\.wav\.ogg)$/.test(request.url())) {
                             held.push(request.url());
                             released.then(() => request.continue());
                         } else {
                             request.continue();
                         }
                     });
                 },
             });
             await waitForState(
                 page, (s) => s.running && s.frames > 5 && hasPicture('start.png')(s), 'title');
             for (let i = 0; i < 100 && held.length < 2; ++i)
                 await sleep(100);
             assert.equal(held.length, 2, 'the game scene\'s files are fetched while the title runs');
             await page.mouse.click(...startCentre);
             await sleep(1500);
             assert.ok(!hasPicture('go.png')(await pageState(page)), 'the scene went on without');
             release();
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
        const button = await page.$('#again');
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
        const context = await suite.browser.createBrowserContext();
        const page = await context.newPage();
        const warnings = [];
        page.on('console', (m) => m.type() === 'warn' && warnings.push(m.text()));
        await page.evaluateOnNewDocument(
            () => Object.defineProperty(window, 'indexedDB', {value: null}));
        await page.goto(suite.server.url);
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

    // The page draws the same random numbers and trigonometry as the desktop, so its state checks
    // hold in the native replay.
    test('the round played in the page replays natively, every check matching', () => {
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

describe('the page\'s storage', () => {
    test('keeps the results when the page is reloaded as soon as they settle', async () => {
        const {context, page, errors} = await openGame({query: `?timescale=${roundTimeScale}`});
        await writeTable(page, [50, 40, 0, -1, -2]);  // the round's 0 climbs above -1
        await page.reload();
        await waitForState(page, (s) => s.running && hasPicture('start.png')(s), 'the title');
        await page.mouse.click(...startCentre);
        const results =
            await waitForState(page, hasPicture('goko.png'), 'the score scene', 300000);
        await waitForState(page, (s) => s.frames > results.frames + 10, 'the results settled');
        // The browser's storage writes in the background: give its write up to 5 s to end.
        const kept = [50, 40, 0, 0, -1];
        for (let tries = 0; tries < 100; tries++) {
            if (isDeepStrictEqual(await storedTable(page), kept))
                break;
            await sleep(50);
        }
        await page.reload();
        await waitForState(page, (s) => s.running, 'the game after a reload');
        assert.deepEqual(await storedTable(page), kept);
        assert.deepEqual(await readTable(page), [50, 40, 0, 0, -1]);
        assert.deepEqual(errors, []);
        await context.close();
    });

    test('keeps the results when the page is reloaded at once, its storage still busy',
         async () => {
             const {context, page, errors} =
                 await openGame({query: `?timescale=${roundTimeScale}`});
             await writeTable(page, [50, 40, 0, -1, -2]);  // the round's 0 climbs above -1
             await page.reload();
             await waitForState(page, (s) => s.running && hasPicture('start.png')(s), 'the title');
             // The page's write cannot end before the reload: another tab holds the store.
             const release = await holdStorage(context);
             await page.bringToFront();  // the holder's tab hid the game's, which pauses it
             await page.mouse.click(...startCentre);
             const results =
                 await waitForState(page, hasPicture('goko.png'), 'the score scene', 300000);
             await waitForState(page, (s) => s.frames > results.frames + 10, 'the results settled');
             await page.reload();
             await release();
             await waitForState(page, (s) => s.running, 'the game after a reload');
             const kept = [50, 40, 0, 0, -1];
             assert.deepEqual(await readTable(page), kept);
             assert.deepEqual(await storedTable(page), kept);
             assert.deepEqual(await unsavedNotes(page), []);
             assert.deepEqual(errors, []);
             await context.close();
         });

    test('starts the game before the stored table is read, and puts it in as it comes',
         async () => {
             const {context, page, errors} = await openGame();
             await writeTable(page, [50, 40, 0, -1, -2]);
             // Another tab's write holds the page's read of the table back.
             const release = await holdStorage(context);
             await page.bringToFront();
             await page.reload();
             await waitForState(page, (s) => s.running && s.frames > 5, 'the title, unread');
             assert.equal(await evaluateRaw(page, `(() => {
               try {
                 return window.zuveloPage.module.FS.stat('/zuvelo/HiScore.dat') && 'there';
               } catch (e) {
                 return 'not yet';
               }
             })()`), 'not yet');
             await release();
             assert.deepEqual(await readTable(page), [50, 40, 0, -1, -2]);
             assert.deepEqual(errors, []);
             await context.close();
         });

    test('merges a save noted but not stored once, and drops damaged notes', async () => {
        const note = (table, added) => JSON.stringify({table, added});
        const cases = [
            {what: 'a note', notes: {a: note([90, 40, 30, 20, 10], [90])},
             kept: [90, 40, 30, 20, 10]},
            {what: 'a note already stored', saves: ['a'],
             notes: {a: note([90, 40, 30, 20, 10], [90])}, kept: [40, 30, 20, 10, 0]},
            {what: 'two tabs\' notes', notes: {a: note([90, 40, 30, 20, 10], [90]),
                                              b: note([40, 35, 30, 20, 10], [35])},
             kept: [90, 40, 35, 30, 20]},
            {what: 'damaged notes', damaged: 6, notes: {
                a: 'not json', b: 'null', c: note([1, 2, 3], []),
                d: note([90, 40, 30, 20, 10.5], [90]), e: note([1, 2, 3, 4, 5], [2 ** 31]),
                f: note([90, 40, 30, 20, 10], [90]).padEnd(1e6, ' '),
                g: note([45, 40, 30, 20, 10], [45])},
             kept: [45, 40, 30, 20, 10]},
        ];
        for (const {what, notes, saves = [], damaged = 0, kept} of cases) {
            const {context, page, errors} = await openGame();
            const warnings = [];
            page.on('console', (m) => m.type() === 'warn' && warnings.push(m.text()));
            await storeEntry(page, `{...${tableEntry([40, 30, 20, 10, 0])},
                saves: ${JSON.stringify(saves)}}`);
            await evaluateRaw(page, `(() => {
              const notes = ${JSON.stringify(notes)};
              for (const id in notes)
                localStorage.setItem('zuvelo.unsavedScores.' + id, notes[id]);
            })()`);
            await page.reload();
            await waitForState(page, (s) => s.running && s.frames > 5, `the title with ${what}`);
            assert.deepEqual(await readTable(page), kept, what);
            assert.deepEqual(await storedTable(page), kept, what);
            assert.deepEqual(await unsavedNotes(page), [], what);
            assert.equal(warnings.filter((w) => /damaged note/.test(w)).length, damaged ? 1 : 0,
                         `${what}: ${warnings.join('\n')}`);
            assert.deepEqual(errors, [], what);
            await context.close();
        }
    });

    test('counts a save once when its note outlives its write', async () => {
        const {context, page, errors} = await openGame();
        await writeTable(page, [40, 30, 20, 10, 0]);
        await page.reload();
        await waitForState(page, (s) => s.running && s.frames > 5, 'the title');
        // The note is left behind, as when the page goes away between the write and its removal.
        await evaluateRaw(page, 'Storage.prototype.removeItem = () => {}');
        await gameWrites(page, [45, 40, 30, 20, 10]);
        await waitForStored(page, [45, 40, 30, 20, 10], 'the save');
        assert.equal((await unsavedNotes(page)).length, 1);
        await page.reload();
        await waitForState(page, (s) => s.running && s.frames > 5, 'the title after a reload');
        assert.deepEqual(await readTable(page), [45, 40, 30, 20, 10]);
        assert.deepEqual(await storedTable(page), [45, 40, 30, 20, 10]);
        assert.deepEqual(await unsavedNotes(page), []);
        assert.deepEqual(errors, []);
        await context.close();
    });

    test('merges the scores of two tabs instead of keeping the later tab\'s table', async () => {
        const {context, page: first} = await openGame();
        await writeTable(first, [30, 25, 20, 15, 10]);
        await first.reload();
        await waitForState(first, (s) => s.running && s.frames > 5, 'the first tab');
        const second = await context.newPage();
        await second.goto(suite.server.url);
        await waitForState(second, (s) => s.running && s.frames > 5, 'the second tab');
        // Each tab's game adds one score to the table it read at its start.
        await gameWrites(second, [30, 28, 25, 20, 15]);
        await waitForStored(second, [30, 28, 25, 20, 15], 'the second tab\'s score');
        await first.bringToFront();
        await gameWrites(first, [30, 25, 23, 20, 15]);
        await waitForStored(first, [30, 28, 25, 23, 20], 'both tabs\' scores');
        await context.close();
    });

    test('replaces a stored table it cannot use and plays on', async () => {
        const cases = [
            {what: 'a timestamp that is not a date', entry: `{timestamp: 'yesterday',
              mode: 0o100644, contents: new Uint8Array(new Int32Array([9, 8, 7, 6, 5]).buffer)}`,
             read: [9, 8, 7, 6, 5], written: [10, 9, 8, 7, 6]},
            {what: 'a folder', entry: `{timestamp: new Date(), mode: 0o40755}`},
            {what: 'a number', entry: '42'},
            {what: 'null', entry: 'null'},
            {what: 'an array', entry: '[1, 2, 3]'},
            {what: 'a short file', entry: `{timestamp: new Date(), mode: 0o100644,
              contents: new Uint8Array(7)}`},
        ];
        for (const {what, entry, read, written = [40, 30, 20, 10, 0]} of cases) {
            const {context, page, errors} = await openGame();
            await storeEntry(page, entry);
            await page.reload();
            await waitForState(page, (s) => s.running && s.frames > 5, `the title over ${what}`);
            if (read)
                assert.deepEqual(await readTable(page), read, what);
            await gameWrites(page, written);
            await waitForStored(page, written, `a save over ${what}`);
            assert.deepEqual(errors, [], what);
            await context.close();
        }
    });

    test('plays without a storage that never answers or is held at an old version', async () => {
        const cases = [
            {
                what: 'an open that never answers',
                before: async (page) => page.evaluateOnNewDocument(() => {
                    indexedDB.open = () => ({});
                }),
            },
            {
                what: 'another tab holding an old version',
                before: async (page, context) => {
                    const holder = await context.newPage();
                    await holder.goto(suite.server.url + 'files.json');
                    await evaluateRaw(holder, `new Promise((resolve) => {
                      const open = indexedDB.open('/zuvelo', 1);
                      open.onsuccess = () => { window.held = open.result; resolve(true); };
                    })`);
                },
            },
        ];
        for (const {what, before} of cases) {
            const context = await suite.browser.createBrowserContext();
            const page = await context.newPage();
            await before(page, context);
            await page.goto(suite.server.url);
            await page.bringToFront();
            await waitForState(page, (s) => s.running && s.frames > 5, `the title with ${what}`);
            // The game does not wait for the storage: the note comes once the page gives up.
            const note = await page.waitForSelector('#storage-note', {visible: true});
            assert.match(await note.evaluate((n) => n.textContent), /not kept/, what);
            await context.close();
        }
    });
});

describe('the page\'s messages', () => {
    test('says plainly that the game could not start when its program fails', async () => {
        const context = await suite.browser.createBrowserContext();
        const page = await context.newPage();
        await page.setRequestInterception(true);
        page.on('request', (r) => (r.url().endsWith('.wasm') ? r.abort() : r.continue()));
        await page.goto(suite.server.url);
        const state = await waitForState(page, (s) => s.message !== null, 'a message');
        assert.match(state.message, /could not start/);
        const shown = await page.$('#message');
        assert.ok(await shown.isVisible());
        assert.ok(!(await page.$eval('#end', (e) => !e.hidden)));
        await context.close();
    });

    test('says what happened when the game stops on an error, not thanks for playing',
         async () => {
             const {context, page} = await openGame();
             await evaluateRaw(page, `(() => {
               window.zuveloPage.kit.clear = () => { throw new Error('the canvas broke'); };
             })()`);
             const state = await waitForState(page, (s) => s.message !== null, 'a message');
             assert.match(state.message, /stopped because of an error: .*the canvas broke/);
             assert.ok(await (await page.$('#message')).isVisible());
             assert.ok(!(await page.$eval('#end', (e) => !e.hidden)), 'the thanks card shows');
             await context.close();
         });
});
