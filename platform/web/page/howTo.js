// The how-to card shown before the first game: the targets and their points, the cue, the shade
// and how to switch it, and the power-ups, with small pictures drawn from the game's own art.
// Any click, tap or key puts it away (and is not the game's); it is remembered as seen, and the
// page's ? button brings it back, pausing the game behind it.
'use strict';

function makeHowTo(page, settings) {
    // The targets as the game draws them, in its red, green and blue.
    const shape = (body) => `<svg viewBox="0 0 20 20" aria-hidden="true">${body}</svg>`;
    const circle = shape('<circle cx="10" cy="10" r="9" fill="rgb(210,30,30)"/>');
    const square = shape('<rect x="1" y="1" width="18" height="18" fill="rgb(30,210,30)"/>');
    const triangle = shape('<polygon points="10,1 19,18 1,18" fill="rgb(30,30,210)"/>');
    const cue = (color) => shape(`<rect x="1" y="1" width="18" height="18" fill="${color}"/>`);

    const card = document.createElement('div');
    card.id = 'howto';
    card.className = 'card';
    card.setAttribute('role', 'dialog');
    card.setAttribute('aria-label', 'How to play');
    card.innerHTML = `<h2>How to play</h2>
<p><span class="pics">${circle}${square}${triangle}</span>
  <span>Circles score 1, squares 2, triangles 4.</span></p>
<p><span class="pics">${cue('rgb(255,150,150)')}${cue('rgb(100,20,20)')}</span>
  <span>Only targets of the box's colour count, hit with shots of its shade.</span></p>
<p><span class="pics"><img src="pic/aim1.png" alt=""></span>
  <span>${touchScreen() ? 'The Light/Dark button or a second finger' : 'The right button'}
  switches light and dark shots.</span></p>
<p><span class="pics"><img src="pic/item1.png" alt=""><img src="pic/item2.png" alt=""></span>
  <span>Land a shot on a power-up for a spread or rapid fire.</span></p>
<div class="go">Click, tap or press any key to play.</div>`;
    card.hidden = true;
    document.body.append(card);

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
