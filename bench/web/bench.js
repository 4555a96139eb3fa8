// SPDX-License-Identifier: MIT
// The page's work timed in the browser: a stamp in WebAssembly, a frame's ten
// stamps and their upload on a small and a large picture, and the same frame drawn
// the browser's own way, with drawImage of a sprite whose mask is its alpha.

const engine = await globalThis.createTamberlowEngine();
const Repetitions = 15;
const StampsPerFrame = 10;

function Median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

// The median over repetitions of the time one call of work takes, in milliseconds,
// after half a second of calls, which lets the browser compile the hot code with
// its optimising compiler.
function Time(calls, work) {
    for (const start = performance.now(); performance.now() - start < 500; ) work();
    const times = [];
    for (let repetition = 0; repetition < Repetitions; ++repetition) {
        const start = performance.now();
        for (let call = 0; call < calls; ++call) work();
        times.push((performance.now() - start) / calls);
    }
    return Median(times);
}

// A scene of one grey, made and shown as the page makes and shows its picture: the
// part in the frame, 480 x 360 pixels at most.
function MakeScene(width, height) {
    const buffer = engine._tamberlow_picture_buffer(width, height);
    if (!buffer) throw new Error(engine.UTF8ToString(engine._tamberlow_error()));
    engine.HEAPU8.fill(0x5a, buffer, buffer + width * height * 4);
    if (!engine._tamberlow_make_scene(480, 360)) throw new Error(engine.UTF8ToString(engine._tamberlow_error()));
    const canvas = document.createElement("canvas");
    canvas.width = engine._tamberlow_view_width();
    canvas.height = engine._tamberlow_view_height();
    document.body.append(canvas);
    const context = canvas.getContext("2d", { willReadFrequently: true });
    const pixels = engine._tamberlow_presented_pixels();
    const image = new ImageData(
        new Uint8ClampedArray(engine.HEAPU8.buffer, pixels, canvas.width * canvas.height * 4), canvas.width);
    const present = () => {
        const count = engine._tamberlow_present();
        const rects = engine._tamberlow_damaged_rects() >> 2;
        for (let rect = rects; rect < rects + 4 * count; rect += 4) {
            const [x, y, w, h] = engine.HEAP32.subarray(rect, rect + 4);
            context.putImageData(image, 0, 0, x, y, w, h);
        }
        // A one-pixel read makes the browser finish drawing what it was given.
        context.getImageData(0, 0, 1, 1);
    };
    present();
    return { canvas, context, present };
}

let clock = 36000;
const Stamp = () => engine._tamberlow_stamp_next((clock += 0.01));

function FrameOfStamps(scene) {
    return () => {
        for (let stamp = 0; stamp < StampsPerFrame; ++stamp) Stamp();
        scene.present();
    };
}

// Sprite 1 with the mask as its alpha, drawn at the places the engine's stamps took.
async function FrameOfDrawImages(scene) {
    engine._tamberlow_step_stamp(0, 0, 1, 0x00bb0226, 0x008800c6);
    const size = engine._tamberlow_sprite_size();
    const pixels = (step) => engine.HEAPU8.slice(engine._tamberlow_step_pixels(step), engine._tamberlow_step_pixels(step) + size * size * 4);
    const sprite = pixels(3);
    const mask = pixels(1);
    for (let i = 0; i < size * size; ++i) sprite[i * 4 + 3] = 255 - mask[i * 4];
    const bitmap = await createImageBitmap(new ImageData(new Uint8ClampedArray(sprite.buffer), size));
    const places = [];
    for (let i = 0; i < 4096; ++i) {
        Stamp();
        const place = engine._tamberlow_stamp_place() >> 2;
        places.push([engine.HEAP32[place], engine.HEAP32[place + 1]]);
    }
    let next = 0;
    return () => {
        for (let stamp = 0; stamp < StampsPerFrame; ++stamp) {
            const [x, y] = places[next++ % places.length];
            scene.context.drawImage(bitmap, x, y);
        }
        scene.context.getImageData(0, 0, 1, 1);
    };
}

const small = MakeScene(480, 360);
const results = {};
results.stampMilliseconds = Time(20000, Stamp);
results.frame480x360Milliseconds = Time(300, FrameOfStamps(small));
const drawImageFrame = await FrameOfDrawImages(small);
results.drawImageFrame480x360Milliseconds = Time(300, drawImageFrame);
small.canvas.remove();
const large = MakeScene(6000, 4000);
results.frame6000x4000Milliseconds = Time(300, FrameOfStamps(large));
document.getElementById("results").textContent = JSON.stringify(results, null, 2);
document.body.dataset.results = JSON.stringify(results);
