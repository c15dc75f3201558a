// The kit's contract suite (tests/kit/contract/), the web kit's pixel tests and the game's sines
// and cosines against the desktop C library's (kit/), built against the web kit and run in the
// page (build/web-kit, from tools/build-web --kit-tests), after a real first press so that sound
// can play. Contract cases that cannot apply in a browser are left out by name, with the reason.
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {servedBrowser, waitForState} = require('./browser.js');

const notInABrowser = [
    // The page plays MIDI only as its build-time rendering of the game's two pieces: it carries no
    // synthesizer for a MIDI file made at run time.
    'mediaTest.MusicOverALoadThatFailsEndsAndIsThenRefusedAtOnceUntilRepaired',
];

const suite = servedBrowser('build/web-kit');

test('the kit contract and the drawn pixels hold for the web kit', async () => {
    const page = await suite.browser.newPage();
    const said = [];
    page.on('console', (m) => said.push(m.text()));
    page.on('pageerror', (e) => said.push(`page error: ${e.message}`));
    const args = encodeURIComponent(`--gtest_filter=-${notInABrowser.join(':')}`);
    await page.goto(`${suite.server.url}?program=kit-contract&args=${args}`);
    await page.waitForFunction(() => window.createKitContract !== undefined);
    await page.mouse.click(400, 300);
    const end = await waitForState(
        page, (s) => s.ended || said.some((t) => t.startsWith('page error')), 'the suite to end',
        300000);
    const output = said.join('\n');
    if (process.env.KIT_SUITE_OUTPUT)
        console.log(output);
    assert.ok(/\[  PASSED  \]/.test(output), output);
    assert.equal(end.status, 0, output);
    await page.close();
});
