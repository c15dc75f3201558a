// Fresh loads of a page in headless Chromium, timed to its first frame, over an emulated line and
// CPU: what bench/web/pacing.js and bench/web/firstFrame.js share.
'use strict';

const {evaluateRaw} = require('../../tests/web/browser.js');

// A connection of 9 Mbit/s each way with 40 ms of latency, as DevTools emulates it.
const slowNetwork = {offline: false, latency: 40, downloadThroughput: 9e6 / 8,
                     uploadThroughput: 9e6 / 8};

const traceCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline',
                         'v8', 'v8.execute', 'blink.user_timing', '__metadata'];

// Opens url in a fresh browser context (no cache, no storage) over network (none: the local
// server as it is), with the CPU slowed cpuThrottle times, and waits for the expression `at` to
// give a number: the first frame's time from the page's opening. Gives {at, marks, files}: the
// page's performance marks and when each file it fetched was in, in ms from its opening. A load
// that never gets there is said with the expression `stuck`'s value.
// With trace, the load is traced and the trace's events given as well.
async function timedLoad(browser, url, {network = null, cpuThrottle = 1, at, stuck = 'null',
                                        trace = false, timeoutMs = 60000}) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        const session = await page.target().createCDPSession();
        if (network) {
            await session.send('Network.enable');
            await session.send('Network.emulateNetworkConditions', network);
        }
        if (cpuThrottle > 1)
            await session.send('Emulation.setCPUThrottlingRate', {rate: cpuThrottle});
        if (trace)
            await page.tracing.start({categories: traceCategories});
        // The first frame is what counts, not the load event, which a busy line may hold back.
        await page.goto(url, {waitUntil: 'domcontentloaded'});
        // Watched from inside the page, a timer's look every 10 ms: asking from outside costs
        // the page's main thread more.
        const watch = `new Promise((resolve) => {
            const look = () => {
                let value = null;
                try { value = ${at}; } catch (e) {}
                if (value !== null && value !== undefined)
                    return resolve(value);
                setTimeout(look, 10);
            };
            look();
        })`;
        const late = {};
        let timer;
        const value = await Promise.race(
            [evaluateRaw(page, watch), new Promise((resolve) => {
                 timer = setTimeout(() => resolve(late), timeoutMs);
             })]);
        clearTimeout(timer);
        if (value === late) {
            throw new Error(`${url}: no first frame within ${timeoutMs / 1000} s; ${
                JSON.stringify(await evaluateRaw(page, stuck))}`);
        }
        if (typeof value !== 'number')
            throw new Error(`${url}: ${JSON.stringify(value)}`);
        const {marks, files} = await evaluateRaw(page, `({
            marks: performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]),
            files: performance.getEntriesByType('resource').map(
                (r) => [r.name.replace(location.origin + '/', ''), r.responseEnd, r.transferSize,
                        r.startTime]),
        })`);
        const events =
            trace ? JSON.parse(Buffer.from(await page.tracing.stop()).toString()).traceEvents : null;
        return {at: value, marks, files, events};
    } finally {
        await context.close();
    }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

module.exports = {slowNetwork, timedLoad, median};
