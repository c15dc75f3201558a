// What the browser suite and the web benchmark share: a plain local server for build/web and
// Debian's chromium, headless, driven through puppeteer-core (which never fetches a browser).
'use strict';

const {spawn, execFileSync} = require('node:child_process');
const assert = require('node:assert/strict');
const path = require('node:path');
const net = require('node:net');
const puppeteer = require('puppeteer-core');

const repo = path.resolve(__dirname, '../..');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.listen(0, '127.0.0.1', () => {
            const {port} = probe.address();
            probe.close(() => resolve(port));
        });
        probe.on('error', reject);
    });
}

async function waitForServer(port) {
    for (let tries = 0; tries < 100; ++tries) {
        const open = await new Promise((resolve) => {
            const socket = net.connect(port, '127.0.0.1', () => {
                socket.end();
                resolve(true);
            });
            socket.on('error', () => resolve(false));
        });
        if (open)
            return;
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error(`the server on port ${port} never answered`);
}

// Serves a folder of the repository (build/web by default) on 127.0.0.1; close() stops it.
async function serve(folder = 'build/web') {
    const port = await freePort();
    const server = spawn(
        'python3',
        [
            '-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory',
            path.join(repo, folder)
        ],
        {stdio: 'ignore'});
    await waitForServer(port);
    return {url: `http://127.0.0.1:${port}/`, close: () => server.kill()};
}

async function launch() {
    const args = [
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--no-first-run', '--disable-gpu', '--mute-audio'
    ];
    if (process.getuid && process.getuid() === 0)
        args.push('--no-sandbox');
    return puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args,
        defaultViewport: {width: 800, height: 600}
    });
}

// A test file's server of a folder and its browser, started before its tests and stopped after
// them: the returned object's server and browser are set once the tests run.
function servedBrowser(folder = 'build/web') {
    const {before, after} = require('node:test');
    const suite = {server: undefined, browser: undefined};
    before(async () => {
        suite.server = await serve(folder);
        suite.browser = await launch();
    });
    after(async () => {
        await suite.browser?.close();
        suite.server?.close();
    });
    return suite;
}

// A new page in a browser context of its own (its own storage), opened at url, with the console's
// errors and the page's uncaught ones collected. The how-to card of a first visit would take the
// first press, so it is marked seen unless firstVisit; prepare(page, context) runs before the
// page loads. Close the context when done.
async function openPage(browser, url, {viewport, firstVisit = false, prepare} = {}) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    page.on('pageerror', (e) => errors.push(e.message));
    if (viewport)
        await page.setViewport(viewport);
    if (!firstVisit)
        await page.evaluateOnNewDocument(() => localStorage.setItem('zuvelo.howToSeen', '1'));
    if (prepare)
        await prepare(page, context);
    await page.goto(url);
    return {context, page, errors};
}

// A phone's browser: touch only, a mobile browser's user agent.
const mobileAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 ' +
    '(KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';
const phoneViewport = ({width, height}) =>
    ({width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 1});
const asPhone = (page) => page.setUserAgent(mobileAgent);

// A finger's tap in the middle of what selector names.
async function tapElement(page, selector) {
    const box = await (await page.$(selector)).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// An expression's JSON value read through a raw DevTools call: unlike page.evaluate it is no user
// gesture, so it cannot be what lets the page's sound start.
async function evaluateRaw(page, expression) {
    const session = await page.createCDPSession();
    try {
        const {result, exceptionDetails} = await session.send('Runtime.evaluate', {
            expression: `Promise.resolve(${expression}).then((value) => JSON.stringify(value))`,
            awaitPromise: true,
            returnByValue: true,
            userGesture: false,
        });
        if (exceptionDetails)
            throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
        return result.value === undefined ? undefined : JSON.parse(result.value);
    } finally {
        await session.detach();
    }
}

function pageState(page) {
    return evaluateRaw(page, 'window.zuveloPage ? window.zuveloPage.state() : null');
}

async function waitForState(page, test, what, timeoutMs = 60000) {
    const end = Date.now() + timeoutMs;
    let state = null;
    while (Date.now() < end) {
        state = await pageState(page);
        if (state && test(state))
            return state;
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(state)}`);
}

// The bytes behind the end card's link to the game's recording, as a browser would save them.
async function savedRecording(page) {
    const link = await page.$eval(
        '#save-recording', (a) => (a.hidden ? null : {href: a.href, download: a.download}));
    assert.ok(link, 'the card offers no recording');
    assert.match(link.href, /^blob:/);
    assert.match(link.download, /\.zrec$/);
    const bytes = await page.evaluate(
        async (href) => Array.from(new Uint8Array(await (await fetch(href)).arrayBuffer())),
        link.href);
    return Buffer.from(bytes);
}

// The native zuvelo-replay (ZUVELO_REPLAY, as tools/web-suite sets it) on a file: its status and
// everything it said.
function nativeReplay(file) {
    assert.ok(process.env.ZUVELO_REPLAY, 'ZUVELO_REPLAY names no zuvelo-replay program');
    try {
        const out =
            execFileSync(process.env.ZUVELO_REPLAY, [file], {encoding: 'utf8', stdio: 'pipe'});
        return {status: 0, out};
    } catch (e) {
        return {status: e.status, out: `${e.stdout}${e.stderr}`};
    }
}

module.exports = {
    repo,
    savedRecording,
    nativeReplay,
    serve,
    launch,
    servedBrowser,
    openPage,
    phoneViewport,
    asPhone,
    tapElement,
    evaluateRaw,
    pageState,
    waitForState
};
