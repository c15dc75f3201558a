// Frame pacing of the page in headless Chromium beside the web floor (bench/web/bare.html): the
// periods between frame starts (the ends of the frames' waits) while the game plays, the same for
// the floor, the page's load time to its first frame (locally and over an emulated 9 Mbit/s line
// with 40 ms of latency) and its size. Prints Markdown tables, the last each figure beside its
// floor.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {repo, serve, launch, evaluateRaw, waitForState} = require('../../tests/web/browser.js');
const {slowNetwork, timedLoad} = require('./loads.js');

const seconds = Number(process.env.PACING_SECONDS || 20);
// --cpu-throttle N: Chromium's CPU slowed N times for every page, as on a phone.
const throttleAt = process.argv.indexOf('--cpu-throttle');
const cpuThrottle = throttleAt < 0 ? 1 : Number(process.argv[throttleAt + 1]);
const loads = 5;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function quantile(sorted, q) {
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(name, starts) {
    const periods = starts.slice(1).map((t, i) => t - starts[i]).sort((a, b) => a - b);
    const late = periods.filter((p) => p > 17).length;
    const f = (v) => v.toFixed(2);
    return `| ${name} | ${periods.length} | ${f(quantile(periods, 0.5))} | ${
               f(quantile(periods, 0.95))} | ` +
        `${f(quantile(periods, 0.99))} | ${f(periods[periods.length - 1])} | ` +
        `${((100 * late) / periods.length).toFixed(1)} % | ${f(periods[0])} |`;
}

function folderBytes(folder) {
    return fs.readdirSync(folder, {withFileTypes: true}).reduce((sum, entry) => {
        const full = path.join(folder, entry.name);
        return sum + (entry.isDirectory() ? folderBytes(full) : fs.statSync(full).size);
    }, 0);
}

// The frame starts of `seconds` of play, taken after the count-down.
async function throttledPage(browser) {
    const page = await browser.newPage();
    if (cpuThrottle > 1) {
        const session = await page.target().createCDPSession();
        await session.send('Emulation.setCPUThrottlingRate', {rate: cpuThrottle});
    }
    return page;
}

async function gameFrames(browser, url) {
    const page = await throttledPage(browser);
    // A first visit's how-to card would take the press that starts the game.
    await page.evaluateOnNewDocument(() => localStorage.setItem('zuvelo.howToSeen', '1'));
    await page.goto(url);
    await waitForState(page, (s) => s.running && s.pictures.includes('pic/start.png'), 'the title');
    await page.mouse.click(400, 450);
    await waitForState(page, (s) => s.pictures.includes('pic/go.png'), 'the game');
    await sleep(5000);
    const from = await evaluateRaw(page, 'window.zuveloPage.stats.frameStarts.length');
    await sleep(seconds * 1000);
    const starts = await evaluateRaw(page, `window.zuveloPage.stats.frameStarts.slice(${from})`);
    await page.close();
    return starts;
}

async function floorFrames(browser, url) {
    const page = await throttledPage(browser);
    await page.goto(url);
    await sleep(2000);
    const from = await evaluateRaw(page, 'window.floor.frameStarts.length');
    await sleep(seconds * 1000);
    const starts = await evaluateRaw(page, `window.floor.frameStarts.slice(${from})`);
    await page.close();
    return starts;
}

// Milliseconds from the opening of a fresh page (no cache) to the game's first frame, over the
// network given (none: the local server as it is).
async function loadTimes(browser, url, network) {
    const times = [];
    for (let i = 0; i < loads; ++i) {
        const load = await timedLoad(
            browser, url, {network, cpuThrottle, at: 'window.zuveloPage.stats.firstFrameAt'});
        times.push(load.at);
    }
    return times.sort((a, b) => a - b);
}

(async () => {
    const game = await serve('build/web');
    const floor = await serve('.');
    const browser = await launch();
    try {
        const bytes = folderBytes(path.join(repo, 'build/web'));
        const times = await loadTimes(browser, game.url);
        const slowTimes = await loadTimes(browser, game.url, slowNetwork);
        const gameStarts = await gameFrames(browser, game.url);
        const floorStarts = await floorFrames(browser, floor.url + 'bench/web/bare.html');
        const list = (ts) => ts.map((t) => t.toFixed(0)).join(', ');
        console.log(
            `Page: ${(bytes / 1e6).toFixed(2)} MB in all; load to the first frame ` +
            `${list(times)} ms locally, ${list(slowTimes)} ms at 9 Mbit/s and 40 ms ` +
            `(${loads} fresh loads each; CPU throttled ${cpuThrottle} times)\n`);
        console.log(
            '| Frames of | periods | p50 ms | p95 ms | p99 ms | max ms | over 17 ms | min ms |');
        console.log('|---|---|---|---|---|---|---|---|');
        console.log(summary('the game (play)', gameStarts));
        console.log(summary('the floor (clear only)', floorStarts));
        const p50 = (starts) => quantile(
            starts.slice(1).map((t, i) => t - starts[i]).sort((a, b) => a - b), 0.5);
        const p50Gap = p50(gameStarts) - p50(floorStarts);
        const slowMedian = quantile(slowTimes, 0.5);
        const row = (figure, value, floor, met) =>
            console.log(`| ${figure} | ${value} | ${floor} | ${met ? 'met' : 'MISSED'} |`);
        console.log('\n| figure | page | floor | |\n|---|---|---|---|');
        row('size of build/web (MB)', (bytes / 1e6).toFixed(3), '<= 1.000', bytes <= 1e6);
        row('first frame at 9 Mbit/s, 40 ms, median (ms)', slowMedian.toFixed(0), '<= 1000',
            slowMedian <= 1000);
        row('first frame at 9 Mbit/s, 40 ms, slowest (ms)',
            slowTimes[slowTimes.length - 1].toFixed(0), '<= 1000',
            slowTimes[slowTimes.length - 1] <= 1000);
        row('frame period p50, game - bare page (ms)', p50Gap.toFixed(2), '<= 0.30',
            p50Gap <= 0.3);
    } finally {
        await browser.close();
        game.close();
        floor.close();
    }
})();
