// The how-to card shown before the first game: the rule every new player misses (a shot lands
// half a second after it is fired), the round's length, the box at the top and its count, the
// targets and their points, the shade and how to switch it, and the power-ups, with small
// pictures from the game's own art. Any click, tap or key puts it away (and is not the game's);
// it is remembered as seen, and the page's ? button brings it back, pausing the game behind it.
import {touchScreen} from './touch.js';

// The card's words and pictures, for a touch screen or a mouse.
function howToText(touch) {
    const shape = (body) => `<svg viewBox="0 0 20 20" aria-hidden="true">${body}</svg>`;
    // Asked for last: the game's first frame needs the line more than the card its pictures.
    const pic = (name) => `<img src="pic/${name}.png" alt="" fetchpriority="low">`;
    // The targets as the game draws them, in its red, green and blue.
    const circle = shape('<circle cx="10" cy="10" r="9" fill="rgb(210,30,30)"/>');
    const square = shape('<rect x="1" y="1" width="18" height="18" fill="rgb(30,210,30)"/>');
    const triangle = shape('<polygon points="10,1 19,18 1,18" fill="rgb(30,30,210)"/>');
    // The game's screen in small, the box at the top in its light red, the score panel beside.
    const screenWithBox = `<svg class="wide" viewBox="0 0 40 30" aria-hidden="true">
<rect width="40" height="30" fill="rgb(120,170,240)"/><rect width="34" height="6" fill="#e6e6e6"/>
<rect x="34" width="6" height="30" fill="rgb(30,210,210)"/>
<rect x="15" y="1" width="4" height="4" fill="rgb(255,150,150)" stroke="#1e1b4b" stroke-width=".6"/>
</svg>`;
    const fire = touch ? 'Tap where you want a shot' : 'Click where you want a shot';
    const shade = touch ? 'the Light/Dark button or a second finger on the screen' :
                          'the right mouse button';
    const row = (pics, words) => `<p><span class="pics">${pics}</span><span>${words}</span></p>`;
    return `<h2 id="howto-title">How to play</h2>
<div class="rows">
${row(pic('aim1'), `${fire}. <strong>It lands half a second after you fire</strong>, so aim
  where the target will be, not where it is.`)}
${row(screenWithBox, `The box at the top names the colour and the shade that count: only those
  targets score, and only with shots of that shade.`)}
${row(pic('3') + pic('2') + pic('1'), `A round lasts <strong>50 seconds</strong>. Every
  <strong>10 seconds</strong> the box counts 3, 2, 1 and picks a new colour and shade.`)}
${row(circle + square + triangle, 'Circles score 1, squares 2, triangles 4.')}
${row('<span class="chip light">Light</span><span class="chip dark">Dark</span>',
      `Switch light and dark shots with ${shade}. The number under Rest is white for light,
  black for dark.`)}
${row(pic('item1') + pic('item2'), `Leave a shot on a power-up flying in from the left: a
  spread of nine pellets or rapid fire.`)}
</div>
<div class="go">${touch ? 'Tap' : 'Click or press any key'} to play.</div>`;
}

export function makeHowTo(page, settings) {
    const card = document.createElement('div');
    card.id = 'howto';
    card.className = 'card';
    card.setAttribute('role', 'dialog');
    card.setAttribute('aria-labelledby', 'howto-title');
    card.innerHTML = howToText(touchScreen());
    card.hidden = true;
    document.getElementById('cards').append(card);

    function hide(event) {
        if (card.hidden)
            return;
        event.preventDefault();
        event.stopPropagation();
        card.hidden = true;
        settings.set('howToSeen', true);
        page.unlockAudio();
        page.pauseFor('howTo', false);
    }
    // Taken first, at the window, so that the press that puts the card away is not a shot.
    for (const type of ['pointerdown', 'mousedown', 'keydown'])
        addEventListener(type, hide, {capture: true});

    const howTo = {
        // The first time it stands before the title, which waits behind it for a press anyway.
        show(pause = true) {
            card.hidden = false;
            page.pauseFor('howTo', pause);
        },
        shown() { return !card.hidden; },
    };
    if (!settings.get('howToSeen'))
        howTo.show(false);
    return howTo;
}
