// The page's mute: every sound of the game goes through one gain at the end of the audio graph,
// and a meter behind it, so that a muted page sends nothing to the speakers while the game's
// sounds still start and end as before. M and the page's button switch it.

export function makeMute(page, settings) {
    let muted = settings.get('muted');
    let end = null;  // {audio, gain, meter}
    const listeners = [];

    function apply() {
        if (end)
            end.gain.gain.value = muted ? 0 : 1;
        listeners.forEach((listener) => listener(muted));
    }

    const mute = {
        // Where the game's sources connect in this audio context.
        output(audio) {
            if (!end || end.audio !== audio) {
                const gain = audio.createGain();
                const meter = audio.createAnalyser();
                meter.fftSize = 2048;
                gain.connect(meter).connect(audio.destination);
                end = {audio, gain, meter};
                apply();
            }
            return end.gain;
        },
        // The loudest sample of the last moment that reached the output (0 to 1).
        level() {
            if (!end)
                return 0;
            const samples = new Float32Array(end.meter.fftSize);
            end.meter.getFloatTimeDomainData(samples);
            return samples.reduce((loudest, s) => Math.max(loudest, Math.abs(s)), 0);
        },
        muted() { return muted; },
        toggle() {
            muted = !muted;
            settings.set('muted', muted);
            apply();
        },
        onChange(listener) {
            listeners.push(listener);
            listener(muted);
        },
    };
    addEventListener('keydown', (event) => {
        if ((event.key === 'm' || event.key === 'M') && !event.repeat && !event.ctrlKey &&
            !event.metaKey && !event.altKey)
            mute.toggle();
    });
    return mute;
}
