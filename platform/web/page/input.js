// The mouse and keyboard on the page: the crosshair follows the mouse over the picture, its
// buttons and Escape are the game's while a game is played (not a replay), and the first press
// of any kind unlocks sound. Touch and pen have their own listeners in touch.js.

const buttonBit = (event) => [1, 4, 2][event.button] || 0;  // left, middle, right

export function listenForInput(page) {
    const input = page.input;
    addEventListener('mousemove', page.toScreen);
    addEventListener('mousedown', (event) => {
        page.toScreen(event);
        page.unlockAudio();
        if (!page.playing() || page.replaying)
            return;
        input.held |= buttonBit(event);
        input.pressed |= buttonBit(event);
        event.preventDefault();
    });
    addEventListener('mouseup', (event) => {
        input.held &= ~buttonBit(event);
    });
    addEventListener('contextmenu', (event) => {
        if (page.playing())
            event.preventDefault();
    });
    addEventListener('keydown', (event) => {
        page.unlockAudio();
        if (event.key === 'Escape') {
            input.escapeHeld = true;
            input.escapePressed = true;
        }
    });
    addEventListener('keyup', (event) => {
        if (event.key === 'Escape')
            input.escapeHeld = false;
    });
    addEventListener('blur', () => {
        input.held = 0;
        input.escapeHeld = false;
    });
}
