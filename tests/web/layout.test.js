// The page's layout over a phone held sideways and upright and a desktop window: the buttons and
// cards where a finger reaches them and never over one another, through turns of the phone,
// ❚❚ → Leave the game and "Play again", and past a notch; the how-to card's words and pictures;
// the states of mute and the colour marks; the replay's banner clear of the score panel, with
// Stop on a touch screen. ZUVELO_LOOK_DIR, when set, receives the screens seen on the way.
'use strict';

const {describe, test} = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const fs = require('node:fs');
const {
    repo,
    servedBrowser,
    openPage,
    phoneViewport,
    asPhone,
    tapElement,
    evaluateRaw,
    pageState,
    waitForState,
} = require('./browser.js');
const {layoutReport} = require('./layoutCheck.js');

const screens = {
    sideways: {width: 844, height: 390, touch: true},
    upright: {width: 390, height: 844, touch: true},
    desktop: {width: 1280, height: 720, touch: false},
    square: {width: 800, height: 600, touch: false},  // no letterbox at all
};
const viewportOf = (screen) => (screen.touch ? phoneViewport(screen) :
                                              {width: screen.width, height: screen.height});
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const hasPicture = (name) => (state) => state.pictures.includes(`pic/${name}`);

const suite = servedBrowser();

async function open(screen, {query = '', firstVisit = false, prepare} = {}) {
    const opened = await openPage(suite.browser, suite.server.url + query, {
        viewport: viewportOf(screen),
        firstVisit,
        prepare: async (page) => {
            if (screen.touch)
                await asPhone(page);
            if (prepare)
                await prepare(page);
        },
    });
    await waitForState(opened.page, (s) => s.running && s.frames > 5, 'the first frames');
    return opened;
}

// A finger on a touch screen, the mouse elsewhere.
async function press(page, screen, selector) {
    if (screen.touch)
        await tapElement(page, selector);
    else
        await page.click(selector);
}

async function look(page, name) {
    const folder = process.env.ZUVELO_LOOK_DIR;
    if (folder)
        await page.screenshot({path: path.join(folder, `${name}.png`)});
}

// The layout once the page has had a frame to follow a change.
async function laidOut(page, cards, when) {
    await sleep(150);
    const report = await layoutReport(page);
    assert.deepEqual(report.problems, [], when);
    assert.deepEqual(report.cards, cards, `the cards shown ${when}`);
    for (const id of ['pause', 'mute', 'marks', 'help'])
        assert.ok(report.controls.includes(id), `#${id} is not shown ${when}`);
    return report;
}

describe('the page\'s layout', () => {
    const journeys = [
        {first: 'sideways', turned: 'upright'},
        {first: 'upright', turned: 'sideways'},
        {first: 'desktop', turned: 'square'},
        {first: 'square', turned: 'desktop'},
        // A notch on the left and a home bar below, as a phone held sideways has them.
        {first: 'sideways', turned: 'upright', insets: {top: 0, left: 47, right: 47, bottom: 21}},
    ];
    for (const {first, turned, insets} of journeys) {
        test(`${first}, then ${turned}${insets ? ', past a notch' : ''}: every control and card ` +
                 'in reach, none over another',
             async () => {
                 const screen = screens[first];
                 const {context, page, errors} = await open(screen, {
                     prepare: insets && (async (page) => {
                         const session = await page.createCDPSession();
                         await session.send('Emulation.setSafeAreaInsetsOverride', {insets});
                     }),
                 });
                 const name = `layout-${first}-${turned}${insets ? '-notch' : ''}`;
                 if (insets)
                     assert.equal(
                         await evaluateRaw(page, `getComputedStyle(
                             document.getElementById('safe-probe')).paddingLeft`),
                         '47px', 'the notch is not seen');
                 await laidOut(page, [], `on the title, ${first}`);
                 await press(page, screen, '#pause');
                 await waitForState(page, (s) => s.paused.includes('pause'), 'the pause');
                 await laidOut(page, ['paused'], `paused, ${first}`);
                 await look(page, `${name}-paused`);
                 await press(page, screen, '#leave');
                 await waitForState(page, (s) => s.ended, 'the end card');
                 await laidOut(page, ['end'], `on the end card, ${first}`);
                 await look(page, `${name}-end`);

                 const other = screens[turned];
                 await page.setViewport(viewportOf({...other, touch: screen.touch}));
                 await laidOut(page, ['end'], `on the end card, turned ${turned}`);
                 await look(page, `${name}-end-turned`);
                 await press(page, screen, '#again');
                 await waitForState(page, (s) => s.games === 2 && s.running && s.frames > 5 &&
                                        hasPicture('start.png')(s), 'the next title');
                 await laidOut(page, [], `after Play again, ${turned}`);
                 await press(page, screen, '#pause');
                 await laidOut(page, ['paused'], `paused after Play again, ${turned}`);
                 assert.deepEqual(errors, []);
                 await context.close();
             });
    }
});

describe('the how-to card', () => {
    for (const [name, words] of [
             ['sideways', /Light\/Dark button or a second finger/],
             ['upright', /Light\/Dark button or a second finger/],
             ['desktop', /right mouse button/],
         ]) {
        test(`teaches the rules on one screen, ${name}, and goes at a press`, async () => {
            const screen = screens[name];
            const {context, page} = await open(screen, {firstVisit: true});
            await laidOut(page, ['howto'], `on a first visit, ${name}`);
            await look(page, `howto-${name}`);
            const card = await evaluateRaw(page, `(() => {
                const card = document.getElementById('howto');
                return {text: card.textContent.replace(/\\s+/g, ' '),
                        pictures: [...card.querySelectorAll('img')].map(
                            (img) => [img.getAttribute('src'), img.complete && img.naturalWidth > 0])};
            })()`);
            for (const phrase of ['half a second', '50 seconds', '10 seconds', '3, 2, 1',
                                  'box at the top', 'Circles score 1, squares 2, triangles 4',
                                  'power-up'])
                assert.ok(card.text.includes(phrase), `"${phrase}" is not on the card: ${card.text}`);
            assert.match(card.text, words);
            assert.ok(card.pictures.length >= 5, JSON.stringify(card.pictures));
            for (const [src, loaded] of card.pictures) {
                assert.ok(fs.existsSync(path.join(repo, src)), `${src} is not one of the game's`);
                assert.ok(loaded, `${src} did not load`);
            }
            if (screen.touch)
                await page.touchscreen.tap(20, screen.height - 20);
            else
                await page.keyboard.press('x');
            await waitForState(page, (s) => !s.paused.includes('howTo'), 'the card to go');
            assert.deepEqual((await layoutReport(page)).cards, []);
            await context.close();
        });
    }
});

describe('the switches', () => {
    // Each switch as it is at first and after a press: pressed for a screen reader, and its
    // caption and tooltip.
    const switches = [
        {id: 'mute', first: ['false', 'on', /Sound is on/], then: ['true', 'off', /Sound is off/]},
        {id: 'marks', first: ['false', 'off', /marks are off/],
         then: ['true', 'on', /marks are on/]},
    ];
    const stateOf = (page, id) => evaluateRaw(page, `(() => {
        const b = document.getElementById('${id}');
        return [b.getAttribute('aria-pressed'), b.querySelector('.state').textContent, b.title,
                getComputedStyle(b).backgroundColor];
    })()`);
    for (const {id, first, then} of switches) {
        test(`#${id} shows and says whether it is on, and is remembered`, async () => {
            const {context, page} = await open(screens.sideways);
            const before = await stateOf(page, id);
            assert.deepEqual(before.slice(0, 2), first.slice(0, 2));
            assert.match(before[2], first[2]);
            await tapElement(page, `#${id}`);
            const after = await stateOf(page, id);
            assert.deepEqual(after.slice(0, 2), then.slice(0, 2));
            assert.match(after[2], then[2]);
            assert.notEqual(after[3], before[3], 'it looks the same either way');
            await page.reload();
            await waitForState(page, (s) => s.running && s.frames > 5, 'the page again');
            assert.deepEqual((await stateOf(page, id)).slice(0, 2), then.slice(0, 2));
            await context.close();
        });
    }
});

describe('the replay\'s banner', () => {
    const recording = path.join(repo, 'tests/replay/corpus/page-1.zrec');
    const serveRecording = async (page) => {
        await page.setRequestInterception(true);
        page.on('request', (request) => {
            if (new URL(request.url()).pathname !== '/watched.zrec')
                return request.continue();
            request.respond({body: fs.readFileSync(recording)});
        });
    };
    // The banner's box, the score panel's (the picture's right 120 of 800 pixels) and Stop's.
    const where = (page) => evaluateRaw(page, `(() => {
        const rect = (e) => { const r = e.getBoundingClientRect();
                              return [r.left, r.top, r.right, r.bottom]; };
        const picture = document.getElementById('screen').getBoundingClientRect();
        const scale = picture.width / 800;
        const stop = document.getElementById('replay-stop');
        return {banner: rect(document.querySelector('#replay-banner .banner-box')),
                panel: [picture.left + 680 * scale, picture.top, picture.right, picture.bottom],
                controls: [...document.querySelectorAll('#controls button, #shade')]
                              .filter((b) => !b.hidden).map(rect),
                text: document.getElementById('replay-banner').textContent.replace(/\\s+/g, ' '),
                stop: stop.hidden ? null : rect(stop)};
    })()`);
    const overlap = (a, b) => a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];

    for (const name of ['sideways', 'upright', 'desktop', 'square']) {
        test(`leaves the score panel clear, ${name}`, async () => {
            const screen = screens[name];
            const {context, page, errors} =
                await open(screen, {query: '?replay=watched.zrec', prepare: serveRecording});
            await waitForState(page, (s) => s.replaying && s.running && s.frames > 30, 'a replay');
            await look(page, `banner-${name}`);
            const seen = await where(page);
            assert.ok(!overlap(seen.banner, seen.panel), JSON.stringify(seen));
            for (const control of seen.controls)
                assert.ok(!overlap(seen.banner, control), JSON.stringify(seen));
            assert.deepEqual((await layoutReport(page)).problems, []);
            if (!screen.touch) {
                assert.match(seen.text, /Escape stops it/);
                assert.equal(seen.stop, null);
                await context.close();
                return;
            }
            assert.doesNotMatch(seen.text, /Escape/);
            const [left, top, right, bottom] = seen.stop;
            assert.ok(right - left >= 44 && bottom - top >= 44, `Stop is ${seen.stop}`);
            await tapElement(page, '#replay-stop');
            await waitForState(page, (s) => s.ended, 'the replay stopped');
            assert.match(await evaluateRaw(page, `document.getElementById('replay-result').textContent`),
                         /^stopped before its end/);
            assert.deepEqual(errors, []);
            await context.close();
        });
    }
});
