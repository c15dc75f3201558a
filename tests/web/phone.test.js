// The page on an emulated phone (touch, a mobile browser's user agent), one page per
// orientation: the how-to card, a game started and played with taps, the shade switched by the
// page's button and by a second finger, a page that never scrolls or zooms, pause and leave; and
// the page's mute, whose output stays silent while it is on. ZUVELO_LOOK_DIR, when set, receives
// the screens seen on the way.
'use strict';

const {describe, test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {PNG} = require('pngjs');
const {
    servedBrowser,
    openPage,
    phoneViewport,
    asPhone,
    tapElement,
    evaluateRaw,
    pageState,
    waitForState,
} = require('./browser.js');

const startCentre = [400, 450];
const shadeSwatch = [775, 366];     // the colour marks' shade swatch beside "Rest"
const lightGrey = [230, 230, 230];  // a light shot
const darkGrey = [30, 30, 30];
const white = [255, 255, 255];
const black = [0, 0, 0];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const hasPicture = (name) => (state) => state.pictures.includes(`pic/${name}`);
const near = (a, b, by = 3) => a.every((v, i) => Math.abs(v - b[i]) <= by);

const suite = servedBrowser();

// A first visit: the how-to card shows.
async function openPhone({width, height}, query = '') {
    const {context, page, errors} = await openPage(suite.browser, suite.server.url + query, {
        viewport: phoneViewport({width, height}),
        firstVisit: true,
        prepare: asPhone,
    });
    await waitForState(
        page, (s) => s.running && s.frames > 5 && hasPicture('start.png')(s), 'title');
    return {context, page, errors};
}

// Where a point of the game's 800 x 600 picture is on the page.
async function onPage(page, [x, y]) {
    const [left, top, scale] = await evaluateRaw(page, `(() => {
        const box = document.querySelector('#screen').getBoundingClientRect();
        return [box.left, box.top, box.width / 800];
    })()`);
    return [Math.round(left + (x + 0.5) * scale), Math.round(top + (y + 0.5) * scale)];
}

async function tapGame(page, point) { await page.touchscreen.tap(...(await onPage(page, point))); }

async function look(page, name) {
    const png = PNG.sync.read(Buffer.from(await page.screenshot({type: 'png'})));
    const folder = process.env.ZUVELO_LOOK_DIR;
    if (folder)
        fs.writeFileSync(path.join(folder, `${name}.png`), PNG.sync.write(png));
    return png;
}

async function gamePixel(page, point) {
    const png = await look(page, 'latest');
    const [x, y] = await onPage(page, point);
    const i = (y * png.width + x) * 4;
    return [png.data[i], png.data[i + 1], png.data[i + 2]];
}

async function waitFrames(page, count) {
    const {frames} = await pageState(page);
    await waitForState(page, (s) => s.frames >= frames + count, `${count} frames`);
}

// A shot fired by a tap shows under the finger: a grey disc inside the crosshair's ring, for
// the second it is in the air and then lying on the field.
async function shotLiesAt(page, point, colour) {
    await waitFrames(page, 45);  // the gun is ready again after the last shot
    await tapGame(page, point);
    const [x, y] = await onPage(page, point);
    let found = 0;
    for (let tries = 0; tries < 3 && found < 10; ++tries) {
        const png = await look(page, 'latest');
        found = 0;
        for (let dy = -6; dy <= 6; ++dy) {
            for (let dx = -6; dx <= 6; ++dx) {
                const i = ((y + dy) * png.width + x + dx) * 4;
                found += near([png.data[i], png.data[i + 1], png.data[i + 2]], colour, 12) ? 1 : 0;
            }
        }
    }
    assert.ok(found >= 10, `the shot at ${point}: ${found} pixels of ${colour}`);
}

async function swatch(page) { return gamePixel(page, shadeSwatch); }

async function neverScrolledOrZoomed(page, when) {
    const view = await evaluateRaw(page, `({
        scale: visualViewport.scale, x: scrollX, y: scrollY,
        tall: document.documentElement.scrollHeight, high: innerHeight,
        touch: getComputedStyle(document.querySelector('#screen')).touchAction,
        select: getComputedStyle(document.body).userSelect})`);
    assert.deepEqual(
        view,
        {scale: 1, x: 0, y: 0, tall: view.high, high: view.high, touch: 'none', select: 'none'},
        when);
}

// Two fingers on the picture at once, through the DevTools touch input.
async function twoFingerTap(page, a, b) {
    const session = await page.createCDPSession();
    const [ax, ay] = await onPage(page, a);
    const [bx, by] = await onPage(page, b);
    const send = (type, touchPoints) =>
        session.send('Input.dispatchTouchEvent', {type, touchPoints});
    await send('touchStart', [{x: ax, y: ay, id: 1}]);
    await sleep(50);
    await send('touchStart', [{x: ax, y: ay, id: 1}, {x: bx, y: by, id: 2}]);
    await sleep(50);
    await send('touchMove', [{x: ax, y: ay, id: 1}]);  // the second finger lifts
    await send('touchEnd', []);
    await session.detach();
}

describe('the page on a phone', () => {
    test('in landscape: learned, started, played and paused with taps', async () => {
        const {context, page, errors} = await openPhone({width: 844, height: 390});
        const box = await evaluateRaw(
            page, `(() => { const r = document.querySelector('#screen').getBoundingClientRect();
                            return [r.left, r.top, r.width, r.height]; })()`);
        assert.deepEqual(box, [162, 0, 520, 390], 'the picture fills the shorter side');
        assert.ok(await (await page.$('#howto')).isVisible(), 'the how-to card first');
        await look(page, 'phone-howto');
        await tapGame(page, startCentre);  // puts the card away, and is no shot
        await waitFrames(page, 30);
        assert.ok(!(await (await page.$('#howto')).isVisible()));
        assert.ok(
            !hasPicture('go.png')(await pageState(page)), 'the tap on the card started a game');
        assert.equal(await evaluateRaw(page, `localStorage.getItem('zuvelo.howToSeen')`), '1');

        for (const id of ['#shade', '#pause', '#mute', '#marks', '#help']) {
            const b = await (await page.$(id)).boundingBox();
            assert.ok(b.width >= 48 && b.height >= 48, `${id} is ${b.width} x ${b.height}`);
            assert.ok(b.x + b.width <= 162 || b.x >= 682, `${id} lies over the picture`);
        }
        await tapElement(page, '#marks');
        await tapGame(page, startCentre);
        await waitForState(page, hasPicture('go.png'), 'the game scene');
        await look(page, 'phone-game');
        await waitFrames(page, 20);
        assert.ok(near(await swatch(page), white, 8), 'light shots first, with the marks on');
        assert.equal(
            await evaluateRaw(page, `document.querySelector('#shade').className`), 'light');

        await shotLiesAt(page, [150, 200], lightGrey);
        await shotLiesAt(page, [560, 520], lightGrey);  // the crosshair came along
        await tapElement(page, '#shade');
        await waitFrames(page, 5);
        assert.ok(near(await swatch(page), black, 8), 'the shade button switched to dark');
        assert.equal(await evaluateRaw(page, `document.querySelector('#shade').className`), 'dark');
        await shotLiesAt(page, [300, 560], darkGrey);
        await twoFingerTap(page, [100, 400], [500, 300]);
        await waitFrames(page, 5);
        assert.ok(near(await swatch(page), white, 8), 'a second finger switched back to light');
        await look(page, 'phone-play');

        await tapGame(page, [400, 300]);
        await tapGame(page, [400, 300]);  // a double tap zooms nothing
        await page.touchscreen.touchStart(...(await onPage(page, [200, 500])));
        await page.touchscreen.touchMove(...(await onPage(page, [200, 150])));
        await page.touchscreen.touchEnd();  // nor does a swipe scroll
        await neverScrolledOrZoomed(page, 'after double taps and a swipe');

        await tapElement(page, '#pause');
        const paused = await waitForState(page, (s) => s.paused.includes('pause'), 'the pause');
        await look(page, 'phone-paused');
        await sleep(500);
        assert.ok((await pageState(page)).frames - paused.frames <= 1, 'frames while paused');
        await tapElement(page, '#resume');
        await waitForState(
            page, (s) => s.paused.length === 0 && s.frames > paused.frames + 10, 'the game again');
        await tapElement(page, '#pause');
        await tapElement(page, '#leave');  // as Escape: the game ends, offering another
        await waitForState(page, (s) => s.ended, 'the end');
        await neverScrolledOrZoomed(page, 'at the end');
        assert.deepEqual(errors, []);
        await context.close();
    });

    test('in portrait: letterboxed with a hint, the buttons below, a game by a tap', async () => {
        const {context, page} = await openPhone({width: 390, height: 844});
        await look(page, 'phone-portrait-howto');
        await tapGame(page, [400, 300]);  // the card goes
        const box = await evaluateRaw(
            page, `(() => { const r = document.querySelector('#screen').getBoundingClientRect();
                            return [r.left, r.width, r.top, r.bottom]; })()`);
        assert.deepEqual(box.slice(0, 2), [0, 390]);
        assert.ok(box[2] > 200, 'letterboxed');
        assert.ok(await (await page.$('#turn')).isVisible(), 'the hint to turn the device');
        for (const id of ['#shade', '#pause', '#help']) {
            const b = await (await page.$(id)).boundingBox();
            assert.ok(b.height >= 48 && b.y >= box[3], `${id} below the picture`);
        }
        await tapGame(page, startCentre);
        await waitForState(page, hasPicture('go.png'), 'the game scene');
        await look(page, 'phone-portrait-game');
        await tapElement(page, '#pause');
        await waitForState(page, (s) => s.paused.includes('pause'), 'the pause');
        await tapElement(page, '#resume');
        const free = await waitForState(page, (s) => s.paused.length === 0, 'no pause');
        await waitForState(page, (s) => s.frames > free.frames + 10, 'frames again');
        await neverScrolledOrZoomed(page, 'in portrait');
        await context.close();
    });
});

describe('the page\'s mute', () => {
    // The loudest sample that reached the output over a stretch of time.
    async function loudestOver(page, ms) {
        return evaluateRaw(page, `new Promise((resolve) => {
            let loudest = 0;
            const end = performance.now() + ${ms};
            const take = () => {
                loudest = Math.max(loudest, window.zuveloPage.mute.level());
                if (performance.now() < end) setTimeout(take, 20); else resolve(loudest);
            };
            take();
        })`);
    }

    test('M silences everything that reaches the output, and is remembered', async () => {
        const {context, page} = await openPage(suite.browser, suite.server.url);
        await waitForState(page, (s) => s.running && s.frames > 5, 'the title');
        await page.mouse.click(100, 330);  // the first press lets the music start
        await waitForState(page, (s) => s.audio === 'running' && s.sourcesStarted > 0, 'sound');
        let heard = 0;  // the music starts once the browser has decoded it
        for (let tries = 0; tries < 20 && heard <= 0.01; ++tries)
            heard = await loudestOver(page, 1000);
        assert.ok(heard > 0.01, 'the music is never heard');
        await page.keyboard.press('m');
        assert.equal((await pageState(page)).muted, true);
        // The meter holds the last 2048 samples (46 ms), some of them from before the press.
        await sleep(300);
        assert.equal(await loudestOver(page, 1500), 0, 'a sample came through while muted');
        await page.reload();
        await waitForState(page, (s) => s.running && s.frames > 5, 'the title again');
        assert.equal((await pageState(page)).muted, true, 'the mute is remembered');
        assert.equal(
            await evaluateRaw(page, `document.querySelector('#mute').getAttribute('aria-pressed')`),
            'true');
        await page.click('#mute');
        await waitForState(page, (s) => !s.muted && s.audio === 'running', 'sound again');
        await context.close();
    });
});
