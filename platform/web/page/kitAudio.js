// The web kit's sound effects and music over Web Audio. Until the player's first click or key the
// page has no running audio: effects are not heard and music waits, counting as playing, to
// start with that first press.
import {loadFailed, pagePath} from './kitDrawing.js';

export function makeAudio(page) {
    const sounds = new Map();
    let nextSound = 0;
    let music = null;  // {buffer, source, ended}
    let up = false;

    // A source that plays buffer once at gain, or null while the page has no running audio.
    function play(buffer, gain) {
        const audio = page.runningAudio();
        if (!audio)
            return null;
        const source = audio.createBufferSource();
        source.buffer = buffer;
        const volume = audio.createGain();
        volume.gain.value = gain;
        source.connect(volume).connect(page.audioOutput(audio));
        source.start();
        page.stats.sourcesStarted++;
        return source;
    }

    function stopSlot(s, slot) {
        const source = s.slots[slot];
        s.slots[slot] = null;
        if (source)
            source.stop();
    }

    function startPiece(piece) {
        if (music !== piece || piece.source || piece.ended || !piece.buffer)
            return;
        const source = play(piece.buffer, 1);
        if (!source)
            return;  // it starts with the first press
        piece.source = source;
        source.onended = () => {
            if (piece.source === source)
                piece.ended = true;
        };
    }

    const audio = {
        initAudio() { up = true; },
        endAudio() {
            audio.releaseAllSounds();
            audio.haltMusic();
            up = false;
        },
        audioUnlocked() {
            if (music)
                startPiece(music);
        },

        // A handle at once for a sound the page fetched or is still fetching: one on its way plays
        // from when it is decoded (none is heard before the first press, so the title's first
        // frame need not wait for it). Else a promise of one for a file of the program's, decoded
        // by the browser.
        loadSound(file, buffers) {
            const take = (buffer) => {
                if (!up)
                    return loadFailed.kitDown;
                sounds.set(
                    nextSound, {buffer, gain: 1, slots: new Array(buffers).fill(null), next: 0});
                return nextSound++;
            };
            const fetched = page.assets.sounds.get(pagePath(file));
            if (!up || fetched)
                return take(fetched);
            const arriving = page.assets.arriving.get(pagePath(file));
            if (arriving) {
                page.assets.wanted?.(pagePath(file));
                const sound = take(null);
                arriving.then(() => {
                    const s = sounds.get(sound);
                    const buffer = page.assets.sounds.get(pagePath(file));
                    if (s && buffer)
                        s.buffer = buffer;
                    else if (!buffer)
                        console.warn(`Zuvelo: ${file} could not be loaded; it stays silent.`);
                });
                return sound;
            }
            if (page.assets.broken.has(pagePath(file)))
                return loadFailed.undecodable;
            const bytes = page.readFile(file);
            if (!bytes)
                return loadFailed.missing;
            return page.decodeSound(bytes.slice().buffer).then(take, () => loadFailed.undecodable);
        },
        soundVolume(sound, gain) {
            const s = sounds.get(sound);
            if (!s)
                return -1;
            s.gain = gain;
            return 0;
        },
        // Each play takes the sound's next buffer in turn, cutting short what that buffer played.
        startSound(sound) {
            const s = sounds.get(sound);
            if (!s)
                return -1;
            if (!s.buffer)
                return 0;  // still on its way
            const slot = s.next;
            s.next = (s.next + 1) % s.slots.length;
            stopSlot(s, slot);
            const source = play(s.buffer, s.gain);
            if (source) {
                s.slots[slot] = source;
                source.onended = () => {
                    if (s.slots[slot] === source)
                        s.slots[slot] = null;
                };
            }
            return 0;
        },
        soundPlaying(sound) {
            const s = sounds.get(sound);
            return s && s.slots.some((source) => source !== null) ? 1 : 0;
        },
        haltSound(sound) {
            const s = sounds.get(sound);
            if (!s)
                return -1;
            s.slots.forEach((_, slot) => stopSlot(s, slot));
            return 0;
        },
        releaseSound(sound) {
            if (audio.haltSound(sound) !== 0)
                return -1;
            sounds.delete(sound);
            return 0;
        },
        releaseAllSounds() {
            for (const sound of sounds.keys())
                audio.haltSound(sound);
            sounds.clear();
        },

        // The piece loads in the background; one that fails to load ends as if it had played. A
        // MIDI file plays as the page's rendering of it: the page carries no synthesizer.
        startMusic(file) {
            const url = page.assets.music[pagePath(file)];
            const bytes = !url && up && page.readFile(file);
            if (!up)
                return loadFailed.kitDown;
            if (!url && !bytes)
                return loadFailed.missing;
            if (!url && /\.midi?$/i.test(file))
                return loadFailed.notRendered;
            audio.haltMusic();
            const piece = {buffer: null, source: null, ended: false};
            music = piece;
            (url ? page.musicBuffer(url) : page.decodeSound(bytes.slice().buffer))
                .then(
                    (buffer) => {
                        piece.buffer = buffer;
                        startPiece(piece);
                    },
                    () => {
                        piece.ended = true;
                        piece.failed = true;
                    });
            return 0;
        },
        musicPlaying() { return music && !music.ended ? 1 : 0; },
        // 1 when the current piece ended because it could not be decoded.
        musicFailed() { return music && music.failed ? 1 : 0; },
        haltMusic() {
            if (music && music.source) {
                const source = music.source;
                music.source = null;
                source.stop();
            }
            music = null;
        },
    };
    return audio;
}
