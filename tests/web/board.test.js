// The page served by a real zuvelo-board on SQLite: a round played with the mouse, its seed asked
// for as it starts and its recording sent as it ends, named from the end card by keyboard, then
// on the ranking page with the same score and watched to its verdict; a forged game refused in words; the board gone before the game is sent, the
// recording kept and the card, at its fullest, fitting a phone held either way or a desktop; the page on a
// plain static host, with no board in sight; the ranking page on a phone's width, its links a
// finger's size.
'use strict';

const {describe, test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {spawn, execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {PNG} = require('pngjs');
const {repo, serve, launch, pageState, waitForState, savedRecording, nativeReplay} =
    require('./browser.js');
const {layoutReport} = require('./layoutCheck.js');

const fastest = '?timescale=20';  // the clock's test knob: a whole round in seconds
const startCentre = [400, 450];
const scoreControl = [780, 20];
const aimedAt = [[200, 300], [600, 250], [400, 200], [300, 420]];
// A little more than a round takes to play from its seed to its end (3242 frames of 16 ms), so
// that a round played at the test clock's speed, its issue moved back this far as the board
// gives it, arrives as if played live: well within the minute the board waits after that.
const playedMs = 55 * 1000;
const phone = {width: 390, height: 844};
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zuvelo-board-page-'));
const hasPicture = (name) => (state) => state.pictures.includes(`pic/${name}`);

let browser;

// A zuvelo-board of the suite's build on a fresh SQLite file, serving build/web at /play/.
async function startBoard(name) {
    const program = process.env.ZUVELO_BOARD;
    assert.ok(program, 'ZUVELO_BOARD names no zuvelo-board program');
    const database = path.join(scratch, `${name}.sqlite`);
    const child = spawn(program, [
        '--listen', '127.0.0.1:0', '--database', `sqlite:${database}`, '--page',
        path.join(repo, 'build/web'), '--games-per-minute', '1000', '--recordings-per-minute',
        '1000'
    ], {stdio: ['ignore', 'ignore', 'pipe']});
    let log = '';
    const port = await new Promise((resolve, reject) => {
        child.stderr.on('data', (chunk) => {
            log += chunk;
            const serving = /serving http:\/\/127\.0\.0\.1:(\d+)\//.exec(log);
            if (serving)
                resolve(Number(serving[1]));
        });
        child.on('exit', () => reject(new Error(`the board ended: ${log}`)));
    });
    const url = `http://127.0.0.1:${port}/`;
    return {
        url,
        log: () => log,
        stop: () => new Promise((resolve) => {
            if (child.exitCode !== null)
                return resolve();
            child.on('exit', resolve);
            child.kill('SIGTERM');
        }),
        // Moves a game's issue back, as if its round had been played at the speed of life.
        backdate(game) {
            execFileSync('python3', ['-c', `
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=10)
db.execute("UPDATE games SET issued_ms = issued_ms - ?, expires_ms = expires_ms - ? WHERE id = ?",
           (int(sys.argv[2]), int(sys.argv[2]), int(sys.argv[3])))
db.commit()`, database, String(playedMs), String(game)]);
        },
        async issue() {
            return (await fetch(`${url}api/games`, {method: 'POST'})).json();
        },
    };
}

// A page in a context of its own, with its console errors, the board's games it was issued and
// the requests it made to any /api/ address. Each game issued is handed to onIssue at once.
async function openPage(url, {viewport, prepare = async () => {}, onIssue = () => {}} = {}) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const seen = {errors: [], games: [], apiRequests: [], said: []};
    page.on('console', (m) => {
        seen.said.push(m.text());
        if (m.type() === 'error')
            seen.errors.push(m.text());
    });
    page.on('pageerror', (e) => seen.errors.push(e.message));
    page.on('request', (r) => new URL(r.url()).pathname.startsWith('/api/') &&
                        seen.apiRequests.push(r.url()));
    page.on('response', async (r) => {
        if (r.request().method() === 'POST' && new URL(r.url()).pathname === '/api/games') {
            const game = await r.json().catch(() => null);
            seen.games.push(game);
            if (game)
                onIssue(game);
        }
    });
    if (viewport)
        await page.setViewport(viewport);
    await page.evaluateOnNewDocument(() => localStorage.setItem('zuvelo.howToSeen', '1'));
    await prepare(page);
    await page.goto(url);
    return {context, page, seen};
}

async function shoot(page, [x, y]) {
    const {frames} = await pageState(page);
    await page.mouse.click(x, y);
    await waitForState(page, (s) => s.frames > frames + 45, 'the shot to land');
}

// Plays a whole round with the mouse, through its results, to the end card: the round's score.
// inGame runs as the round has begun.
async function playRound(page, seen, inGame = async () => {}) {
    await waitForState(page, (s) => s.running && hasPicture('start.png')(s), 'the title');
    await page.mouse.click(...startCentre);
    await waitForState(page, (s) => !hasPicture('start.png')(s), 'the game');
    await inGame();
    for (const at of aimedAt)
        await shoot(page, at);
    await waitForState(page, hasPicture('goko.png'), 'the results', 120000);
    // The first shot skips the count-up if it still runs; a shot that leaves the results ends
    // a board's game.
    for (let shots = 0; shots < 3 && !(await pageState(page)).ended; ++shots) {
        const {frames} = await pageState(page);
        await page.mouse.click(...scoreControl);
        await waitForState(page, (s) => s.ended || s.frames > frames + 45, 'the shot to land');
    }
    await waitForState(page, (s) => s.ended, 'the end card');
    const scores = seen.said.filter((line) => /^score: -?\d+$/.test(line));
    assert.equal(scores.length, 1, seen.said.join('\n'));
    return Number(scores[0].slice(7));
}

// Until the page has sent a recording to the board (60 s at most).
async function recordingSent(seen) {
    for (let wait = 0; wait < 600; ++wait) {
        if (seen.apiRequests.some((u) => new URL(u).pathname.endsWith('/recording')))
            return true;
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return false;
}

const card = (page) => page.evaluate(() => {
    const shown = (id) => {
        const e = document.getElementById(id);
        return e && !e.hidden && e.getClientRects().length > 0 ? e : null;
    };
    const list = (id) => [...document.querySelectorAll(`#${id} li`)].map((li) => li.textContent);
    return {
        board: Boolean(shown('board')),
        form: Boolean(shown('board-form')),
        score: document.getElementById('board-score').textContent,
        local: shown('local-five-box') ? list('local-five') : null,
        world: list('world-top'),
        verdict: shown('board-verdict') && {
            state: document.getElementById('board-verdict').dataset.state,
            text: document.getElementById('board-verdict').textContent
        },
        title: document.getElementById('end-title').textContent,
        // The name field and Send, where they are.
        fields: ['board-name', 'board-send'].map((id) => {
            const r = document.getElementById(id).getBoundingClientRect();
            return [r.left, r.top, r.right, r.bottom];
        }),
        result: shown('replay-result')?.textContent ?? null,
        again: document.getElementById('again').textContent,
        save: Boolean(shown('save-recording')),
        focused: document.activeElement?.id ?? null,
    };
});

// Every text the verdict shows from now on, in order.
function collectVerdicts(page) {
    return page.evaluate(() => {
        window.verdictsSeen = [];
        const verdict = document.getElementById('board-verdict');
        new MutationObserver(() => window.verdictsSeen.push(verdict.dataset.state))
            .observe(verdict, {childList: true, characterData: true, subtree: true});
    });
}

async function waitForVerdict(page) {
    await page.waitForFunction(
        () => ['accepted', 'refused', 'failed'].includes(
            document.getElementById('board-verdict').dataset.state),
        {timeout: 60000});
    return (await card(page)).verdict;
}

// The card with the most it can hold (the world's ten best under the longest names, and the
// longest verdict) fits a phone held either way and a desktop window, its name field and Send
// in view, and every button, link and field at least 44 pixels each way.
async function fitsScreens(page) {
    await page.evaluate(() => {
        const rows = Array.from({length: 10}, () => {
            const item = document.createElement('li');
            item.innerHTML = '<span class="who"></span> <span class="points">-123456</span>';
            item.firstChild.textContent = 'W'.repeat(40);
            return item;
        });
        document.getElementById('world-top').replaceChildren(...rows);
        document.getElementById('world-empty').hidden = true;
    });
    const screens = [{width: 844, height: 390}, {width: 390, height: 844}, {width: 1280, height: 720},
                     {width: 800, height: 600}];
    for (const size of screens) {
        await page.setViewport(size);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
        if (process.env.ZUVELO_LOOK_DIR)
            await page.screenshot(
                {path: path.join(process.env.ZUVELO_LOOK_DIR, `board-${size.width}.png`)});
        const report = await layoutReport(page);
        const where = `at ${size.width} x ${size.height}`;
        assert.deepEqual(report.problems, [], where);
        assert.deepEqual(report.cards, ['end'], where);
        for (const [left, top, right, bottom] of (await card(page)).fields)
            assert.ok(left >= 0 && top >= 0 && right <= size.width && bottom <= size.height &&
                          bottom - top >= 44,
                      `the name field or Send out of view ${where}`);
    }
}

before(async () => {
    browser = await launch();
});

after(async () => {
    await browser?.close();
    fs.rmSync(scratch, {recursive: true, force: true});
});

describe('the page with the world board', () => {
    let board;
    let sent = null;  // {name, score, game} of the round the board accepted

    before(async () => {
        board = await startBoard('world');
    });
    after(async () => {
        await board?.stop();
    });

    test('a round played for the board is sent by keyboard and ranked with its score',
         async () => {
             const {context, page, seen} = await openPage(
                 `${board.url}play/${fastest}`, {onIssue: (g) => board.backdate(g.game)});
             await waitForState(page, (s) => s.running && s.frames > 30, 'the title');
             assert.equal(seen.games.length, 0, 'the board was asked before the round started');
             const score = await playRound(page, seen);
             assert.equal(seen.games.length, 1, 'the game was not issued by the board');
             assert.ok(await recordingSent(seen), 'the round was not sent as it ended');
             const shown = await card(page);
             assert.ok(shown.board && shown.form, JSON.stringify(shown));
             assert.equal(shown.score, `Your score: ${score}.`);
             assert.equal(shown.local.length, 5, JSON.stringify(shown.local));
             assert.equal(shown.focused, 'board-name');
             assert.equal(shown.verdict?.state, 'checking', JSON.stringify(shown.verdict));
             await collectVerdicts(page);
             // Another player's name is refused before the game is named under it.
             const taken = await fetch(`${board.url}api/names?name=Grace`, {method: 'POST'});
             assert.equal(taken.status, 201);
             await page.keyboard.type('Grace');
             await page.keyboard.press('Enter');
             assert.deepEqual(await waitForVerdict(page), {
                 state: 'refused',
                 text: 'That name, or one that looks the same, is another player\'s: choose another.'
             });
             await page.$eval('#board-name', (field) => (field.value = ''));
             await page.focus('#board-name');
             // Keyboard alone: the name, Enter to name the game.
             const name = '<b>Ada</b> & "co"';
             await page.keyboard.type(name);
             await page.keyboard.press('Enter');
             const verdict = await waitForVerdict(page);
             assert.deepEqual(
                 verdict, {
                     state: 'accepted',
                     text: `Accepted by the world board: score ${score}, rank 1.`
                 },
                 board.log());
             assert.ok((await page.evaluate(() => window.verdictsSeen)).includes('checking'));
             await page.waitForSelector('#world-top li');
             assert.deepEqual((await card(page)).world, [`${name} ${score}`]);
             assert.ok((await card(page)).save, 'the recording is no longer offered');
             // The browser notes the taken name's 409 itself; nothing else went wrong.
             assert.deepEqual(seen.errors.filter((e) => !e.includes('409 (Conflict)')), []);
             // The name is remembered for the next game.
             assert.equal(await page.evaluate(() => localStorage.getItem('zuvelo.boardName')),
                          name);
             // The name was claimed as it was first given, its key kept for the games to come.
             const keys = await page.evaluate(() => localStorage.getItem('zuvelo.boardNameKeys'));
             assert.match(JSON.parse(keys)[name] || '', /^[0-9a-f]{64}$/, keys);
             sent = {name, score, game: seen.games[0].game};
             await context.close();
         });

    test('the ranking page lists the round, and Watch replays it to verified', async () => {
        assert.ok(sent, 'no round was sent');
        const {context, page, seen} = await openPage(board.url);
        const rows = await page.$$eval('tbody tr', (trs) => trs.map((tr) => ({
            cells: [...tr.querySelectorAll('td')].slice(0, 3).map((td) => td.textContent),
            watch: tr.querySelector('a').getAttribute('href'),
        })));
        assert.deepEqual(rows, [{
            cells: ['1', sent.name, String(sent.score)],
            watch: `/play/?replay=/api/games/${sent.game}/recording`,
        }]);
        await page.goto(new URL(`${rows[0].watch}&timescale=20`, board.url).href);
        await waitForState(page, (s) => s.replaying && s.running, 'the replay');
        assert.match(await page.$eval('#replay-banner', (b) => b.textContent),
                     new RegExp(`score ${sent.score}`));
        await waitForState(page, (s) => s.ended, 'the end of the replay', 120000);
        const shown = await card(page);
        assert.equal(shown.result, `verified: score ${sent.score}`);
        assert.equal(
            shown.title, `The replay of ${sent.name}'s game (score ${sent.score}, rank 1) has ended:`);
        assert.equal(shown.again, 'Play');
        assert.ok(!shown.board, 'a replay offers nothing to send');
        assert.deepEqual(seen.errors, []);
        // Play starts a game of one's own, whose seed the board gives as its round starts.
        await page.focus('#again');
        await page.keyboard.press('Enter');
        await waitForState(page, (s) => s.running && !s.replaying, 'a game of one\'s own');
        assert.equal(seen.games.length, 0);
        await context.close();
    });

    test('a forged recording is refused, and the card says why in words', async () => {
        // The page is handed another seed than the board issued for its game: the recording it
        // makes is honest play, but not of that game, and it goes to the board as it ends.
        const real = await board.issue();
        const {context, page, seen} =
            await openPage(`${board.url}play/${fastest}`, {
                onIssue: (g) => board.backdate(g.game),
                prepare: async (page) => {
                    await page.setRequestInterception(true);
                    page.on('request', (r) => {
                        if (r.method() === 'POST' && new URL(r.url()).pathname === '/api/games')
                            return r.respond({
                                contentType: 'application/json',
                                body: JSON.stringify({...real, seed: (real.seed + 1) >>> 0})
                            });
                        r.continue();
                    });
                }
            });
        await playRound(page, seen);
        const verdict = await waitForVerdict(page);
        assert.equal(verdict.state, 'refused');
        assert.equal(
            verdict.text,
            'Refused by the world board: the round was played on another seed than the board ' +
                'issued for this game.');
        const shown = await card(page);
        assert.ok(!shown.form, 'a refused game is offered a name');
        assert.ok(shown.save);
        const top = await (await fetch(`${board.url}api/top?limit=100`)).json();
        assert.deepEqual(top.map((e) => e.game), sent ? [sent.game] : []);
        await context.close();
    });

    test('the ranking page fits a phone\'s width', async () => {
        assert.ok(sent, 'no round was sent');
        const {context, page} = await openPage(board.url, {viewport: phone});
        // More rows like the board's own, with the widest names and scores an entry can have.
        await page.evaluate(() => {
            const first = document.querySelector('tbody tr');
            const widest = ['WWWWWWWWWWWWWWWWWWWW', 'Zo\u00eb \u{1F3AF}\u{1F3AF}\u{1F3AF}',
                            'abcdefghijklmnopqrst'];
            widest.forEach((name, i) => {
                const row = first.cloneNode(true);
                row.cells[0].textContent = String(98 + i);
                row.cells[1].textContent = name;
                row.cells[2].textContent = '-123456';
                first.parentNode.append(row);
            });
        });
        const shot = path.join(repo, 'build', 'ranking-390.png');
        await page.screenshot({path: shot, fullPage: true});
        const layout = await page.evaluate(() => ({
            scrollWidth: document.documentElement.scrollWidth,
            outside: [...document.querySelectorAll('body *')]
                         .filter((e) => e.getBoundingClientRect().right > innerWidth + 0.5 ||
                                     e.getBoundingClientRect().left < -0.5)
                         .map((e) => e.outerHTML.slice(0, 60)),
            // A cell whose text runs over into its neighbour's.
            overrun: [...document.querySelectorAll('td')]
                         .filter((td) => td.scrollWidth > td.clientWidth)
                         .map((td) => td.textContent),
            fontSize: parseFloat(getComputedStyle(document.querySelector('td.name')).fontSize),
            // Links a finger cannot hit, or hits together with the next one or the screen's edge.
            small: [...document.querySelectorAll('a')]
                       .map((a) => a.getBoundingClientRect())
                       .filter((r) => r.width < 44 || r.height < 44 || r.left < 8 ||
                                   r.right > innerWidth - 8)
                       .map((r) => `${r.width} x ${r.height} at ${r.left}`),
            crowded: [...document.querySelectorAll('td.watch a')]
                         .map((a) => a.getBoundingClientRect())
                         .filter((r, i, all) => i > 0 && r.top - all[i - 1].bottom < 8).length,
        }));
        assert.equal(layout.scrollWidth, phone.width);
        assert.deepEqual(layout.outside, []);
        assert.deepEqual(layout.overrun, []);
        assert.ok(layout.fontSize >= 14, `the names are set at ${layout.fontSize} px`);
        assert.deepEqual(layout.small, []);
        assert.equal(layout.crowded, 0, 'Watch links less than 8 px apart');
        assert.equal(PNG.sync.read(fs.readFileSync(shot)).width, phone.width);
        await context.close();
    });
});

test('with the board stopped mid-game, the card keeps the recording to save', async () => {
    const board = await startBoard('stopped');
    const {context, page, seen} = await openPage(`${board.url}play/${fastest}`);
    // Mid-game, not mid-load: the page fetches the other scenes' files while the title plays.
    await waitForState(page, (s) => s.running && hasPicture('start.png')(s) && s.arriving === 0,
                       'the title with every file in');
    const score = await playRound(page, seen, () => board.stop());
    assert.equal(seen.games.length, 1, 'the round was not played for the board');
    const shown = await card(page);
    assert.ok(shown.form, 'the game is not offered to the board');
    assert.equal(shown.verdict?.state, 'failed', JSON.stringify(shown.verdict));
    await page.focus('#board-name');
    await page.keyboard.type('Ada');
    await page.keyboard.press('Enter');
    const verdict = await waitForVerdict(page);
    assert.equal(verdict.state, 'failed');
    assert.match(verdict.text, /cannot be reached.*save it below/);
    const after = await card(page);
    assert.ok(after.save, 'the recording is not offered');
    await fitsScreens(page);
    const file = path.join(scratch, 'kept.zrec');
    fs.writeFileSync(file, await savedRecording(page));
    const native = nativeReplay(file);
    assert.equal(native.status, 0, native.out);
    assert.equal(native.out, `score: ${score}\n`);
    await context.close();
});

test('on a plain static host the page shows no board and asks nothing of one', async () => {
    const server = await serve();
    try {
        const {context, page, seen} = await openPage(`${server.url}${fastest}`);
        await waitForState(page, (s) => s.running && s.frames > 30, 'the title');
        await page.keyboard.press('Escape');
        await waitForState(page, (s) => s.ended, 'the end card');
        const shown = await card(page);
        assert.ok(!shown.board && !shown.form, JSON.stringify(shown));
        assert.equal(shown.title, 'Thanks for playing Zuvelo.');
        assert.deepEqual(seen.apiRequests, []);
        assert.deepEqual(seen.errors, []);
        await context.close();
    } finally {
        server.close();
    }
});

