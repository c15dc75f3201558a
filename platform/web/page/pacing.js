// The web kit's waits: a timer to just before the deadline and a spin over what is left, since
// browser timers fire a little late and only to the millisecond. Also imported by the pacing
// benchmark's floor page, so that both are paced alike.

// How long before the deadline the timer is set to fire: wide enough to cover how late timers
// have been firing lately, so that the spin after it is as short as being on time allows. A late
// timer widens it at once; it narrows again slowly, by `narrowing` per wait.
const wakeMargin = {
    first: 1,
    least: 0.2,
    most: 4,
    headroom: 1.5,
    narrowing: 0.99
};

// now() reads the clock the deadlines are given in, which runs `scale` times faster than real
// time; sleepUntil(ms, done) calls done at or after now() reads ms, never before, with true when
// the browser had the thread meanwhile (a short sleep only spins).
export function makePacer(now, scale) {
    let margin = wakeMargin.first;

    function sleepUntil(ms, done, yielded = false) {
        const sleep = Math.floor((ms - now()) / scale - margin);
        if (sleep >= 1) {
            const due = performance.now() + sleep;
            setTimeout(() => {
                const late = performance.now() - due;
                margin = Math.min(
                    Math.max(
                        late * wakeMargin.headroom, margin * wakeMargin.narrowing,
                        wakeMargin.least),
                    wakeMargin.most);
                sleepUntil(ms, done, true);
            }, sleep);
            return;
        }
        while (now() < ms) {
            // spin
        }
        done(yielded);
    }
    return {sleepUntil};
}
