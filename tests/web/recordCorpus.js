// Records whole rounds played in the page (build/web, from tools/build-web) in headless Chromium
// with real mouse input, aiming at what the canvas shows: the page's part of the replay corpus.
// Usage: node tests/web/recordCorpus.js FOLDER [COUNT]. Writes FOLDER/page-N.zrec and its score
// into FOLDER/scores.txt (one `NAME SCORE` a line, sorted by name), and prints it. Takes about a
// minute and a half per round.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {serve, launch, openPage, waitForState, pageState} = require('./browser.js');

const field = [2, 122, 680, 600];  // x0, y0, x1, y1 of the playing field
const cuePoint = [305, 25];        // inside the cue box
const targetColours = {1: [210, 30, 30], 2: [30, 210, 30], 3: [30, 30, 210]};
// The cue box's colour, and the shade and target colour it asks for.
const cues = [
    [[255, 150, 150], 1, 1], [[100, 20, 20], 2, 1], [[130, 255, 130], 1, 2],
    [[20, 100, 20], 2, 2], [[150, 150, 255], 1, 3], [[20, 20, 100], 2, 3],
];
const itemColours = [[255, 140, 26], [182, 60, 240]];
const shotFlight = 33;  // frames from the click to the landing: 30, and the click's own delay
const itemLead = 200;     // pixels: the item is picked up 60 frames after the shot
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The cue's colour and the centres of the patches of each colour in the field, read in the page.
function look(page, colours) {
    return page.evaluate((colours, field, cuePoint) => {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, 800, 600).data;
        const at = (x, y) => Array.from(data.subarray((y * 800 + x) * 4, (y * 800 + x) * 4 + 3));
        const patches = colours.map((colour) => {
            const groups = [];
            for (let y = field[1]; y < field[3]; y += 4) {
                for (let x = field[0]; x < field[2]; x += 4) {
                    const c = at(x, y);
                    if (!c.every((v, i) => Math.abs(v - colour[i]) <= 12))
                        continue;
                    const group = groups.find(
                        (g) => Math.abs(g[0][0] - x) < 45 && Math.abs(g[0][1] - y) < 45);
                    group ? group.push([x, y]) : groups.push([[x, y]]);
                }
            }
            return groups.filter((g) => g.length >= 3).map((g) => [
                g.reduce((s, p) => s + p[0], 0) / g.length,
                g.reduce((s, p) => s + p[1], 0) / g.length, g.length
            ]);
        });
        return {cue: at(...cuePoint), patches, frame: window.zuveloPage.stats.frames};
    }, colours, field, cuePoint);
}

const distance2 = (a, b) => (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2;

// Where to shoot the biggest patch so that the shot lands on it, whatever the page's frame rate.
function aim(before, after) {
    const dt = after.frame - before.frame;
    let best = null;
    for (const [x, y, size] of after.patches[0]) {
        const old = before.patches[0].reduce(
            (a, p) => (a && distance2(a, [x, y]) <= distance2(p, [x, y]) ? a : p), null);
        const moving = old && distance2(old, [x, y]) < 40 * 40 && dt > 0;
        const tx = x + (moving ? ((x - old[0]) / dt) * shotFlight : 0);
        const ty = y + (moving ? ((y - old[1]) / dt) * shotFlight : 0);
        const inside =
            field[0] + 8 < tx && tx < field[2] - 10 && field[1] + 8 < ty && ty < field[3] - 10;
        if (inside && (!best || size > best[2]))
            best = [tx, ty, size];
    }
    return best;
}

async function playField(page) {
    let shade = 1;
    const playing = (s) => !s.pictures.includes('pic/goko.png');
    while (playing(await pageState(page))) {
        const cueNow = await look(page, []);
        const off = (c) => c[0].reduce((s, v, i) => s + (v - cueNow.cue[i]) ** 2, 0);
        const [, wantShade, wantColour] = cues.reduce((a, c) => (off(c) < off(a) ? c : a));
        const colours = [targetColours[wantColour], ...itemColours];
        const before = await look(page, colours);
        await sleep(50);
        const after = await look(page, colours);
        const item = after.patches[1][0] || after.patches[2][0];
        if (item) {
            await page.mouse.click(Math.min(item[0] + itemLead, field[2] - 10), item[1]);
            await sleep(700);
            continue;
        }
        if (wantShade !== shade) {
            await page.mouse.click(340, 300, {button: 'right'});
            shade = wantShade;
        }
        const target = aim(before, after);
        if (target) {
            await page.mouse.click(target[0], target[1]);
            await sleep(550);
        }
    }
}

async function recordRound(browser, url) {
    const scores = [];
    const {context, page} = await openPage(browser, url, {
        prepare: async (page) => page.on('console', (m) => {
            const said = /^score: (\d+)$/.exec(m.text());
            if (said)
                scores.push(Number(said[1]));
        }),
    });
    await waitForState(page, (s) => s.running && s.frames > 30, 'the title');
    await page.mouse.click(400, 450);
    await waitForState(page, (s) => s.pictures.includes('pic/go.png'), 'the game');
    await playField(page);
    const {frames} = await pageState(page);
    await page.mouse.click(780, 20);  // the count-up skipped
    await waitForState(page, (s) => s.frames > frames + 45, 'the skip');
    await page.keyboard.press('Escape');
    await waitForState(page, (s) => s.ended, 'the end card');
    const href = await page.$eval('#save-recording', (a) => a.href);
    const bytes = await page.evaluate(
        async (href) => Array.from(new Uint8Array(await (await fetch(href)).arrayBuffer())), href);
    await context.close();
    return {bytes: Buffer.from(bytes), score: scores[0]};
}

// Sets name's score in the folder's scores.txt.
function noteScore(folder, name, score) {
    const listing = path.join(folder, 'scores.txt');
    const lines = fs.existsSync(listing) ? fs.readFileSync(listing, 'utf8').split('\n') : [];
    const kept = lines.filter((line) => line.trim() !== '' && !line.startsWith(`${name} `));
    const sorted = [...kept, `${name} ${score}`].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    fs.writeFileSync(listing, sorted.map((line) => `${line}\n`).join(''));
}

async function main() {
    const [folder, count = '3'] = process.argv.slice(2);
    if (!folder) {
        console.error('usage: node tests/web/recordCorpus.js FOLDER [COUNT]');
        process.exit(2);
    }
    fs.mkdirSync(folder, {recursive: true});
    const server = await serve();
    const browser = await launch();
    try {
        for (let n = 1; n <= Number(count); ++n) {
            const {bytes, score} = await recordRound(browser, server.url);
            const name = `page-${n}.zrec`;
            fs.writeFileSync(path.join(folder, name), bytes);
            noteScore(folder, name, score);
            console.log(`${path.join(folder, name)}: score ${score}`);
        }
    } finally {
        await browser.close();
        server.close();
    }
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
