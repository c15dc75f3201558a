// What the browser suite asks of the page's layout on any screen: every control and every
// button, link and field of a card shown is at least 44 CSS pixels each way, on the screen and
// clear of its edges and notches (the safe-area insets), with room between neighbours, its label
// on at most two lines; no card scrolls inside itself or lies under a control.
'use strict';

const {evaluateRaw} = require('./browser.js');

const inPage = `(() => {
    const least = 44;  // CSS pixels: what a finger hits
    const room = 8;    // between neighbours, and from the screen's edges and notches
    const problems = [];
    const shown = (e) => !e.hidden && e.getClientRects().length > 0 &&
        getComputedStyle(e).visibility !== 'hidden';
    const box = (e) => {
        const r = e.getBoundingClientRect();
        return {l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width, h: r.height};
    };
    const name = (e) => e.id ? '#' + e.id :
        e.tagName.toLowerCase() + ' "' + e.textContent.trim().slice(0, 24) + '"';
    const size = (b) => Math.round(b.w) + ' x ' + Math.round(b.h);
    // The gap between two boxes, negative where they overlap.
    const apart = (a, b) => Math.max(b.l - a.r, a.l - b.r, b.t - a.b, a.t - b.b);
    // The lines a label is set on: a label that wraps into a column is one a player must puzzle out.
    const linesOf = (e) => {
        const range = document.createRange();
        range.selectNodeContents(e);
        return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    };
    const probe = document.getElementById('safe-probe');
    const inset = (side) => probe ? parseFloat(getComputedStyle(probe)['padding' + side]) : 0;
    const safe = {l: inset('Left'), t: inset('Top'), r: innerWidth - inset('Right'),
                  b: innerHeight - inset('Bottom')};
    const onScreen = (e, b) => {
        if (b.l < safe.l + room - 0.5 || b.t < safe.t + room - 0.5 ||
            b.r > safe.r - room + 0.5 || b.b > safe.b - room + 0.5)
            problems.push(name(e) + ' is not clear of the screen\\'s edges: ' +
                          JSON.stringify([b.l, b.t, b.r, b.b].map(Math.round)));
    };
    const bigEnough = (e, b) => {
        if (b.w < least - 0.5 || b.h < least - 0.5)
            problems.push(name(e) + ' is ' + size(b));
    };
    const spaced = (items, what) => {
        for (let i = 0; i < items.length; ++i)
            for (let j = i + 1; j < items.length; ++j)
                if (apart(items[i].b, items[j].b) < room - 0.5)
                    problems.push(what + ': ' + name(items[i].e) + ' and ' + name(items[j].e) +
                                  ' are ' + Math.round(apart(items[i].b, items[j].b)) + ' px apart');
    };
    const controls = [...document.querySelectorAll('#controls button, #shade')]
        .filter(shown).map((e) => ({e, b: box(e)}));
    controls.forEach(({e, b}) => { onScreen(e, b); bigEnough(e, b); });
    spaced(controls, 'controls');
    const cards = [...document.querySelectorAll('#cards > .card')].filter(shown);
    for (const card of cards) {
        const c = box(card);
        onScreen(card, c);
        if (card.scrollHeight > card.clientHeight + 1 || card.scrollWidth > card.clientWidth + 1)
            problems.push(name(card) + ' scrolls: ' + card.scrollWidth + ' x ' +
                          card.scrollHeight + ' in ' + card.clientWidth + ' x ' +
                          card.clientHeight);
        for (const control of controls)
            if (apart(c, control.b) < room - 0.5)
                problems.push(name(control.e) + ' is on or against ' + name(card));
        const targets = [...card.querySelectorAll('button, a, input, select, textarea')]
            .filter(shown).map((e) => ({e, b: box(e)}));
        for (const {e, b} of targets) {
            bigEnough(e, b);
            if (linesOf(e) > 2)
                problems.push(name(e) + ' wraps onto ' + linesOf(e) + ' lines');
            if (b.l < c.l || b.t < c.t || b.r > c.r || b.b > c.b)
                problems.push(name(e) + ' is cut off by ' + name(card));
        }
        spaced(targets, name(card));
    }
    return {problems, controls: controls.map(({e}) => e.id), cards: cards.map((c) => c.id)};
})()`;

// {problems: [words], controls: [ids shown], cards: [ids shown]}.
function layoutReport(page) {
    return evaluateRaw(page, inPage);
}

module.exports = {layoutReport};
