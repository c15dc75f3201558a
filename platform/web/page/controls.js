// The page's buttons, placed by layout.js for the screen as it is now, on every resize and turn:
// the shade button, pause-and-leave (for Escape), mute, colour marks, full screen where the
// browser allows it, and how to play. The cards and the replay's banner are placed with them,
// so that none lies over another.
import {makeHowTo} from './howTo.js';
import {screenLayout} from './layout.js';
import {makeTouch, onPress, touchScreen} from './touch.js';

// Touch, the buttons and the how-to card, for the game's page.
export function makePageControls(page, settings) {
    const touch = makeTouch(page);
    const howTo = makeHowTo(page, settings);
    return makeControls(page, {mute: page.mute, touch, settings, howTo});
}

function makeControls(page, {mute, touch, settings, howTo}) {
    const bar = document.createElement('div');
    bar.id = 'controls';
    const shade = makeShadeButton(touch);
    document.body.append(bar, shade);
    // Presses on the buttons are the page's, never the game's.
    for (const element of [bar, shade]) {
        element.addEventListener('pointerdown', (event) => {
            event.stopPropagation();
            page.unlockAudio();
        });
        element.addEventListener('mousedown', (event) => event.stopPropagation());
        element.addEventListener('contextmenu', (event) => event.preventDefault());
    }

    function button(id, text, label, onClick) {
        const b = document.createElement('button');
        Object.assign(b, {id, type: 'button', title: label});
        b.innerHTML = '<span class="icon"></span><span class="state"></span>';
        b.firstChild.textContent = text;
        b.setAttribute('aria-label', label);
        onPress(b, onClick);
        bar.append(b);
        return b;
    }
    const paused = makePauseCard(page);
    button('pause', '\u275a\u275a', 'Pause', () => paused.show());
    addSwitches(page, button, mute, settings);
    const full = button('full', '\u2922', 'Full screen', toggleFullScreen);
    full.hidden = !document.fullscreenEnabled;
    button('help', '?', 'How to play', () => howTo.show());

    const placed = placeOnScreen(bar, shade);
    followShade(page, shade, placed);
    return placed;
}

// The shade button holds the right button as long as it is pressed, by finger or mouse.
function makeShadeButton(touch) {
    const shade = document.createElement('button');
    shade.id = 'shade';
    shade.type = 'button';
    shade.setAttribute('aria-label', 'Switch the shade of your shots');
    shade.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        shade.setPointerCapture(event.pointerId);
        touch.holdRight(true);
    });
    const shadeUp = () => touch.holdRight(false);
    shade.addEventListener('pointerup', shadeUp);
    shade.addEventListener('pointercancel', shadeUp);
    return shade;
}

function toggleFullScreen() {
    if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
        return;
    }
    document.documentElement.requestFullscreen({navigationUI: 'hide'})
        .then(() => screen.orientation && screen.orientation.lock &&
                  screen.orientation.lock('landscape').catch(() => {}))
        .catch(() => {});
}

// Mute and the colour marks. A switch says what it is set to: pressed or not to a screen
// reader, on or off in its caption and its tooltip.
function addSwitches(page, button, mute, settings) {
    function showSwitch(b, pressed, on, tooltip) {
        b.setAttribute('aria-pressed', String(pressed));
        b.dataset.on = String(on);
        b.lastChild.textContent = on ? 'on' : 'off';
        b.title = tooltip;
    }
    const muteButton = button('mute', '\u266a', 'Mute', () => mute.toggle());
    mute.onChange((muted) => showSwitch(muteButton, muted, !muted,
                                        muted ? 'Sound is off: press for sound' :
                                                'Sound is on: press to mute'));

    let marks = settings.get('colourMarks');
    const marksButton = button('marks', '|||', 'Colour marks', () => {
        marks = !marks;
        settings.set('colourMarks', marks);
        showMarks();
    });
    function showMarks() {
        showSwitch(marksButton, marks, marks,
                   marks ? 'Colour marks are on: press to hide them' :
                           'Colour marks are off: press to show them');
        const module = page.module;
        if (module && module._zuveloShowColourMarks)
            module._zuveloShowColourMarks(marks ? 1 : 0);
    }
    showMarks();
}

// The shade shown as the game has it. The button shows only while a game of the player's own
// is on the screen: not under a card, nor while a recording plays.
function followShade(page, shade, placed) {
    let shown = -1;
    const touch = touchScreen();
    function follow() {
        const module = page.module;
        const now =
            page.playing() && module && module._zuveloShotShade ? module._zuveloShotShade() : 0;
        if (now !== shown) {
            shown = now;
            shade.className = now === 2 ? 'dark' : 'light';
            shade.textContent = now === 2 ? 'Dark' : 'Light';
            shade.disabled = now === 0;
        }
        const wanted = touch && placed.shadeRoom() && page.playing() && !page.replaying &&
            !document.querySelector('#cards > :not([hidden])');
        if (shade.hidden === wanted)
            shade.hidden = !wanted;
        requestAnimationFrame(follow);
    }
    requestAnimationFrame(follow);
}

// The screen's safe-area insets, as CSS has them.
function safeInsets() {
    let probe = document.getElementById('safe-probe');
    if (!probe) {
        probe = document.createElement('div');
        probe.id = 'safe-probe';
        document.body.append(probe);
    }
    const style = getComputedStyle(probe);
    const inset = (side) => parseFloat(style[`padding${side}`]) || 0;
    return {top: inset('Top'), right: inset('Right'), bottom: inset('Bottom'), left: inset('Left')};
}

// Lays out the bar, the shade button, the cards' area and the banner for the screen as it is.
function placeOnScreen(bar, shade) {
    const cards = document.getElementById('cards');
    const banner = document.getElementById('replay-banner');
    let layout = null;
    const px = (value) => (value === null ? '' : `${Math.round(value)}px`);
    const set = (element, {left, top, width, height}) =>
        Object.assign(element.style,
                      {left: px(left), top: px(top), width: px(width), height: px(height)});
    function place() {
        const count = [...bar.children].filter((b) => !b.hidden).length;
        layout = screenLayout({width: innerWidth, height: innerHeight, insets: safeInsets()},
                              count);
        bar.className = layout.mode;
        set(bar, layout.bar);
        if (layout.shade)
            set(shade, layout.shade);
        set(cards, layout.cards);
        banner.classList.toggle('over-field', layout.banner.height === null);
        set(banner, layout.banner);
    }
    addEventListener('resize', place);
    addEventListener('orientationchange', place);
    place();
    return {place, shadeRoom: () => layout.shade !== null, layout: () => layout};
}

// Pause-and-leave: the game pauses, as in a hidden tab, under a card that goes on or leaves the
// game as Escape does.
function makePauseCard(page) {
    const card = document.createElement('div');
    card.id = 'paused';
    card.className = 'card';
    card.hidden = true;
    card.setAttribute('role', 'dialog');
    card.setAttribute('aria-labelledby', 'paused-title');
    card.innerHTML = '<h2 id="paused-title">Paused</h2>' +
        '<div class="actions"><button id="resume" class="primary" type="button">Go on</button>' +
        '<button id="leave" type="button">Leave the game</button></div>';
    document.getElementById('cards').append(card);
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
