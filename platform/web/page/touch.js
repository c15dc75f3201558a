// Touch and pen on the picture, through pointer events: a finger's press is the left button
// where it lands (the crosshair moved there in the same frame, so the shot lands under the
// finger), and a second finger down while the first is held is the right button, which switches
// the shade. The mouse keeps its own listeners in input.js. Also what every button of the page
// answers to (onPress), and whether the screen is a touch screen.

const leftButton = 1;
const rightButton = 2;

export function makeTouch(page) {
    const fingers = new Map();  // pointerId -> the button it holds

    function release(bit) {
        if (![...fingers.values()].includes(bit))
            page.input.held &= ~bit;
    }

    page.canvas.addEventListener('pointerdown', (event) => {
        if (event.pointerType === 'mouse')
            return;
        event.preventDefault();  // no mouse events made up after it, no selection or callout
        page.unlockAudio();
        if (!page.playing())
            return;
        const bit = fingers.size > 0 ? rightButton : leftButton;
        if (bit === leftButton)
            page.toScreen(event);  // the position before the press: both land in one frame
        fingers.set(event.pointerId, bit);
        page.input.held |= bit;
        page.input.pressed |= bit;
        page.canvas.setPointerCapture(event.pointerId);
    });
    page.canvas.addEventListener('pointermove', (event) => {
        if (fingers.get(event.pointerId) === leftButton)
            page.toScreen(event);  // a finger dragged carries the crosshair along
    });
    const lift = (event) => {
        const bit = fingers.get(event.pointerId);
        if (bit === undefined)
            return;
        fingers.delete(event.pointerId);
        release(bit);
    };
    page.canvas.addEventListener('pointerup', lift);
    page.canvas.addEventListener('pointercancel', lift);

    // The shade button holds the right button as long as it is pressed, by finger or mouse.
    return {
        holdRight(on) {
            if (on && page.playing()) {
                page.input.held |= rightButton;
                page.input.pressed |= rightButton;
            } else if (!on) {
                release(rightButton);
            }
        },
    };
}

// A mouse has its right button; a touch screen gets the shade button.
export function touchScreen() {
    return navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches;
}

// A press of a button: a finger, pen or mouse lifted on it, or the keyboard's click. A click
// would not come while another finger is held on the picture.
export function onPress(element, action) {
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
