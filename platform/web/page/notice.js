// What the page says when the game cannot start or stops on an error: a plain message in place of
// the picture, saying what happened, instead of a black page or the card of a game that ended
// as it should.

export function makeNotice(page) {
    let shown = null;

    function show(text) {
        if (shown !== null)
            return;  // the first thing that went wrong is the one worth telling
        shown = text;
        page.stats.message = text;
        page.setCursorHidden(false);
        page.canvas.hidden = true;
        document.getElementById('end').hidden = true;
        const note = document.createElement('div');
        note.id = 'message';
        note.setAttribute('role', 'alert');
        note.textContent = text;
        note.style.cssText = 'position:absolute;left:10%;right:10%;top:40%;color:#fff;' +
            'text-align:center;font:20px sans-serif';
        document.body.append(note);
        console.error(`Zuvelo: ${text}`);
    }

    const reasonOf = (e) => String((e && (e.message || e.reason)) || e || 'unknown error');

    return {
        startFailed(e) {
            show(`Zuvelo could not start: ${reasonOf(e)}. Reloading the page may help.`);
        },
        crashed(e) {
            show(`Zuvelo stopped because of an error: ${reasonOf(e)}. ` +
                'Reload the page to play again.');
        },
        // Until the game has started, anything that goes wrong is a failed start.
        failed(e) {
            if (page.module === null)
                this.startFailed(e);
            else
                this.crashed(e);
        },
        // Errors nobody caught while the game runs are a crash.
        listen(running) {
            addEventListener('error', (event) => {
                if (running())
                    this.failed(event.error || event.message);
            });
            addEventListener('unhandledrejection', (event) => {
                if (running())
                    this.failed(event.reason);
            });
        },
    };
}
