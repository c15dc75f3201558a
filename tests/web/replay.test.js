// The page's recordings in headless Chromium: a game played here is offered as a file and replays
// to its verdict, with word of the replay and the mouse left out; a damaged or missing recording
// is refused in one line however it arrives; every recording of the corpus replays here as it
// does natively. (page.test.js replays its whole round natively.)
'use strict';

const {describe, test, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {
    repo,
    servedBrowser,
    openPage: openContext,
    evaluateRaw,
    pageState,
    waitForState,
    savedRecording,
    nativeReplay,
} = require('./browser.js');

const fastest = '?timescale=20';  // the clock's test knob: replays and rounds in seconds
const startCentre = [400, 450];
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zuvelo-replay-'));

const suite = servedBrowser();

after(() => fs.rmSync(scratch, {recursive: true, force: true}));

// prepare(page) runs before the page loads.
function openPage(query = fastest, prepare = undefined) {
    return openContext(suite.browser, suite.server.url + query, {prepare});
}

const card = (page) => page.evaluate(() => {
    const shown = (id) => {
        const e = document.getElementById(id);
        return e.hidden ? null : e;
    };
    const link = shown('save-recording');
    return {
        result: shown('replay-result')?.textContent ?? null,
        link: link && {href: link.href, download: link.download},
        banner: !document.getElementById('replay-banner').hidden,
    };
});

// Plays back a file chosen with the card's button; the card's verdict when it ends.
async function replayChosen(page, file) {
    const {games} = await pageState(page);
    const [chooser] = await Promise.all([
        page.waitForFileChooser(),
        page.click('#replay-choose'),
    ]);
    await chooser.accept([file]);
    await waitForState(page, (s) => s.games > games && s.ended, 'the replay to end', 120000);
    return (await card(page)).result;
}

describe('the page\'s recordings', () => {
    test(
        'a replay dropped onto a game takes its place, says so and ignores the mouse', async () => {
            const {context, page, errors} = await openPage('');
            await waitForState(
                page, (s) => s.running && s.frames > 120, 'two seconds of the title');
            await page.keyboard.press('Escape');
            await waitForState(page, (s) => s.ended, 'the end card');
            const recording = (await savedRecording(page)).toString('base64');
            await page.click('#again');
            await waitForState(page, (s) => s.games === 2 && s.running, 'a new game');
            // Dropped while that game runs; it lasts: a replay goes at the pace it was played.
            await page.evaluate((recording) => {
                const bytes = Uint8Array.from(atob(recording), (c) => c.charCodeAt(0));
                const drop = new DataTransfer();
                drop.items.add(new File([bytes], 'title.zrec'));
                dispatchEvent(new DragEvent('drop', {dataTransfer: drop, cancelable: true}));
            }, recording);
            await waitForState(page, (s) => s.replaying && s.running, 'the replay');
            assert.ok((await card(page)).banner, 'no word of the replay');
            await page.mouse.click(...startCentre);
            assert.deepEqual(
                await evaluateRaw(page, `(() => {
                const p = window.zuveloPage;
                return [p.input.pressed, getComputedStyle(document.body).cursor];
            })()`),
                [0, 'auto']);
            const end = await waitForState(page, (s) => s.ended, 'the replay to end');
            assert.equal(end.games, 3);
            const after = await card(page);
            assert.equal(after.result, 'verified: no round finished');
            assert.ok(!after.banner);
            assert.deepEqual(errors, []);
            await context.close();
        });

    test('a damaged or missing recording is refused in one line, however it comes', async () => {
        const {context, page} = await openPage(`${fastest}&replay=gone.zrec`, async (page) => {
            await page.setRequestInterception(true);
            page.on('request', (request) => {
                if (new URL(request.url()).pathname === '/gone.zrec')
                    return request.respond({status: 404, body: 'not here'});
                request.continue();
            });
        });
        await page.waitForFunction(() => !document.getElementById('replay-result').hidden);
        assert.equal((await card(page)).result, 'gone.zrec: could not be fetched (404 Not Found)');

        const cut = path.join(scratch, 'cut.zrec');
        fs.writeFileSync(cut, Buffer.from('ZUV'));
        const refused = await replayChosen(page, cut);
        assert.match(refused, /^cut\.zrec: /);
        assert.ok(!refused.includes('\n'));
        // Not a recording at all.
        const {games} = await pageState(page);
        await page.evaluate(() => {
            const drop = new DataTransfer();
            drop.items.add(new File(['not a game'], 'notes.zrec'));
            dispatchEvent(new DragEvent('drop', {dataTransfer: drop, cancelable: true}));
        });
        await waitForState(page, (s) => s.games > games && s.ended, 'the dropped file');
        assert.match((await card(page)).result, /^notes\.zrec: /);
        await context.close();
    });
});

// Every recording of the corpus, desktop's and page's alike, replayed through ?replay= (served at
// an address of the page's own) to the score scores.txt lists, as the native zuvelo-replay does: a
// verified replay has recomputed every state hash on the way and found it as recorded.
describe('the replay corpus', () => {
    const folder = path.join(repo, 'tests/replay/corpus');
    const listed = fs.readFileSync(path.join(folder, 'scores.txt'), 'utf8')
                       .split('\n')
                       .filter((line) => line.trim() !== '')
                       .map((line) => line.split(' '));
    for (const [name, score] of listed) {
        test(`${name} replays in the page as it does natively`, async () => {
            const native = nativeReplay(path.join(folder, name));
            assert.equal(native.status, 0, native.out);
            assert.equal(native.out, `score: ${score}\n`);
            const {context, page, errors} =
                await openPage(`${fastest}&replay=corpus/${name}`, async (page) => {
                    await page.setRequestInterception(true);
                    page.on('request', (request) => {
                        if (new URL(request.url()).pathname !== `/corpus/${name}`)
                            return request.continue();
                        request.respond({body: fs.readFileSync(path.join(folder, name))});
                    });
                });
            await waitForState(page, (s) => s.games === 1 && s.ended, 'the replay', 300000);
            assert.equal((await card(page)).result, `verified: score ${score}`);
            assert.deepEqual(errors, []);
            await context.close();
        });
    }
});
