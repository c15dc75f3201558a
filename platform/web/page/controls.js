// The page's buttons, placed in the letterbox beside the picture (a column in landscape, a row
// below it in portrait) or, where there is no room, small over the top-left of the picture,
// which the game leaves for its top bar: the shade button, pause-and-leave (for Escape), mute,
// colour marks, full screen where the browser allows it, and how to play.
'use strict';

const controlSize = 48;  // CSS pixels: a thumb's width
const controlGap = 8;
const shadeSide = 96;  // as page.css draws it

// A mouse has its right button; a touch screen gets the shade button.
function touchScreen() {
    return navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches;
}

// Touch, the buttons and the how-to card, for the game's page.
function makePageControls(page, settings) {
    const touch = makeTouch(page);
    const howTo = makeHowTo(page, settings);
    return makeControls(page, {mute: page.mute, touch, settings, howTo});
}

// A press of a button: a finger, pen or mouse lifted on it, or the keyboard's click. A click
// would not come while another finger is held on the picture.
function onPress(element, action) {
    let downOn = null;
    element.addEventListener('pointerdown', (event) => {
        downOn = event.pointerId;
    });
    element.addEventListener('pointerup', (event) => {
        if (event.pointerId === downOn)
            action();
        downOn = null;
    });
    element.addEventListener('pointercancel', () => {
        downOn = null;
    });
    // No click made up after a touch: it would land on whatever the press put in its place.
    element.addEventListener('touchend', (event) => event.preventDefault());
    element.addEventListener('click', (event) => {
        if (event.detail === 0)
            action();  // Enter or Space
    });
}

function makeControls(page, {mute, touch, settings, howTo}) {
    const picture = page.canvas;
    const bar = document.createElement('div');
    bar.id = 'controls';
    const shade = document.createElement('button');
    shade.id = 'shade';
    shade.type = 'button';
    shade.setAttribute('aria-label', 'Switch the shade of your shots');
    document.body.append(bar, shade);

    function button(id, text, label, onClick) {
        const b = document.createElement('button');
        Object.assign(b, {id, type: 'button', textContent: text, title: label});
        b.setAttribute('aria-label', label);
        onPress(b, onClick);
        bar.append(b);
        return b;
    }

    // Presses on the buttons are the page's, never the game's.
    for (const element of [bar, shade]) {
        element.addEventListener('pointerdown', (event) => {
            event.stopPropagation();
            page.unlockAudio();
        });
        element.addEventListener('mousedown', (event) => event.stopPropagation());
        element.addEventListener('contextmenu', (event) => event.preventDefault());
    }

    shade.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        shade.setPointerCapture(event.pointerId);
        touch.holdRight(true);
    });
    const shadeUp = () => touch.holdRight(false);
    shade.addEventListener('pointerup', shadeUp);
    shade.addEventListener('pointercancel', shadeUp);

    const paused = makePauseCard(page);
    button('pause', '\u275a\u275a', 'Pause', () => paused.show());

    const muteButton = button('mute', '\u266a', 'Mute', () => mute.toggle());
    mute.onChange((on) => muteButton.setAttribute('aria-pressed', String(on)));

    let marks = settings.get('colourMarks');
    const marksButton = button('marks', '|||', 'Colour marks', () => {
        marks = !marks;
        settings.set('colourMarks', marks);
        showMarks();
    });
    function showMarks() {
        marksButton.setAttribute('aria-pressed', String(marks));
        const module = page.module;
        if (module && module._zuveloShowColourMarks)
            module._zuveloShowColourMarks(marks ? 1 : 0);
    }
    page.gameArgs = () => (marks ? ['--colour-marks'] : []);
    showMarks();

    const full = button('full', '\u2922', 'Full screen', () => {
        if (document.fullscreenElement) {
            document.exitFullscreen().catch(() => {});
            return;
        }
        document.documentElement.requestFullscreen({navigationUI: 'hide'})
            .then(
                () => screen.orientation && screen.orientation.lock &&
                    screen.orientation.lock('landscape').catch(() => {}))
            .catch(() => {});
    });
    full.hidden = !document.fullscreenEnabled;

    button('help', '?', 'How to play', () => howTo.show());

    // The shade shown as the game has it; the button hides while no aim is up.
    let shownShade = -1;
    function followShade() {
        const module = page.module;
        const now =
            page.playing() && module && module._zuveloShotShade ? module._zuveloShotShade() : 0;
        if (now !== shownShade) {
            shownShade = now;
            shade.className = now === 2 ? 'dark' : 'light';
            shade.textContent = now === 2 ? 'Dark' : 'Light';
            shade.disabled = now === 0;
        }
        requestAnimationFrame(followShade);
    }
    requestAnimationFrame(followShade);

    function place() {
        const box = picture.getBoundingClientRect();
        const side = box.left;                   // each bar beside the picture
        const below = innerHeight - box.bottom;  // the bar under it
        const count = [...bar.children].filter((b) => !b.hidden).length;
        const run = count * controlSize + (count - 1) * controlGap;
        bar.className = '';
        shade.hidden = !touchScreen();
        const set = (element, left, top) =>
            Object.assign(element.style, {left: `${left}px`, top: `${top}px`});
        if (side >= controlSize + 2 * controlGap && box.height >= run) {
            bar.classList.add('column');
            set(bar, box.right + (side - controlSize) / 2, box.top + (box.height - run) / 2);
            set(shade, (side - shadeSide) / 2, box.top + (box.height - shadeSide) / 2);
        } else if (below >= controlSize + 2 * controlGap) {
            // The shade button at the left of the row, or under it where the row is too long.
            const crowded = box.right - run < box.left + shadeSide + 2 * controlGap;
            set(bar, box.right - run, box.bottom + controlGap);
            set(shade, box.left + controlGap,
                box.bottom + controlGap + (crowded ? controlSize + controlGap : 0));
        } else {
            bar.classList.add('compact');
            set(bar, box.left + 4, box.top + 4);
            shade.hidden = true;  // a second finger still switches it
        }
    }
    addEventListener('resize', place);
    place();
    return {place};
}

// Pause-and-leave: the game pauses, as in a hidden tab, under a card that goes on or leaves the
// game as Escape does.
function makePauseCard(page) {
    const card = document.createElement('div');
    card.id = 'paused';
    card.className = 'card';
    card.hidden = true;
    card.innerHTML = '<div>Paused</div>' +
        '<button id="resume" type="button">Go on</button>' +
        '<button id="leave" type="button">Leave the game</button>';
    document.body.append(card);
    card.addEventListener('pointerdown', (event) => event.stopPropagation());
    card.addEventListener('mousedown', (event) => event.stopPropagation());
    const hide = () => {
        card.hidden = true;
        page.pauseFor('pause', false);
    };
    onPress(card.querySelector('#resume'), hide);
    onPress(card.querySelector('#leave'), () => {
        hide();
        page.input.escapePressed = true;
    });
    return {
        show() {
            if (!page.playing())
                return;
            card.hidden = false;
            page.pauseFor('pause', true);
        },
    };
}
