// SPDX-License-Identifier: MIT
// The program's window as a page. The engine, compiled to WebAssembly, draws every
// pixel; the page only tells it when to stamp and copies what it drew to the canvas.

const engine = await globalThis.createTamberlowEngine();

const TwipsPerPixel = 15;
const TimerIntervalMilliseconds = 10;
const SecondsPerDay = 86400;

// Left, top, width and height in twips, relative to the parent, as the program places them.
const layout = [
    ["Frame1", 1808, 5910, 4005, 810],
    ["cmdStart", 105, 255, 1215, 405],
    ["Command1", 1320, 255, 1215, 405],
    ["cmdClear", 2535, 255, 1350, 405],
    ["Frame2", 60, 30, 7470, 5760],
    ["picBackBox", 135, 270, 7200, 5400],
    ["Frame1Author", 105, 60, 4590, 2010],
    ["Text1", 165, 285, 4245, 1575],
    ["Frame2Author", 120, 2115, 4590, 1200],
    ["Text2", 150, 285, 4245, 750],
    ["cmdOk", 1425, 3390, 2055, 330],
];

// The operations of source and destination alone, by their codes: bits 16 to 23
// are each one's truth table over S 0xCC and D 0xAA.
const operations = [
    { code: 0x00000042, name: "BLACKNESS", formula: "0, black" },
    { code: 0x001100a6, name: "NOTSRCERASE", formula: "NOT (S OR D)" },
    { code: 0x00220326, formula: "(NOT S) AND D" },
    { code: 0x00330008, name: "NOTSRCCOPY", formula: "NOT S" },
    { code: 0x00440328, name: "SRCERASE", formula: "S AND (NOT D)" },
    { code: 0x00550009, name: "DSTINVERT", formula: "NOT D" },
    { code: 0x00660046, name: "SRCINVERT", formula: "S XOR D" },
    { code: 0x007700e6, formula: "NOT (S AND D)" },
    { code: 0x008800c6, name: "SRCAND", formula: "S AND D" },
    { code: 0x00990066, formula: "NOT (S XOR D)" },
    { code: 0x00aa0029, formula: "D" },
    { code: 0x00bb0226, name: "MERGEPAINT", formula: "(NOT S) OR D" },
    { code: 0x00cc0020, name: "SRCCOPY", formula: "S" },
    { code: 0x00dd0228, formula: "S OR (NOT D)" },
    { code: 0x00ee0086, name: "SRCPAINT", formula: "S OR D" },
    { code: 0x00ff0062, name: "WHITENESS", formula: "1, white" },
];
const truthTable = (code) => (code >>> 16) & 0xff;
const operationNamed = (name) => operations.find((operation) => operation.name === name);
const operationOf = (code) => operations.find((operation) => truthTable(operation.code) === truthTable(code));
const label = (operation) => operation.name ?? `0x${operation.code.toString(16).toUpperCase().padStart(8, "0")}`;
const ProgramPairing = ["MERGEPAINT", "SRCAND"];
const OtherPairing = ["SRCAND", "SRCPAINT"];

const byId = (id) => document.getElementById(id);
const picBack = byId("picBack");
const picture = picBack.getContext("2d");
const status = byId("status");
const frmAuthor = byId("frmAuthor");
const Text1 = byId("Text1");
const Text2 = byId("Text2");

const AuthorNote = [
    "Tamberlow, by the Tamberlow developers.",
    "Written for learning: read it, try it.",
    "",
    "Free under the MIT licence: use, copy,",
    "change and pass on the program and its",
    "source, keeping this copyright notice.",
    "",
    "Thank you for reading, and",
    "have fun with it!",
].join("\n");
const ContactLines = [
    "Web site about programming:",
    "https://www.example.org/",
    "",
    "Web site about games:",
    "https://games.example.com/",
    "",
    "E-mail:",
    "The address is on the web site.",
].join("\n");

function ApplyLayout() {
    for (const [id, left, top, width, height] of layout) {
        const control = byId(id);
        control.classList.add("placed");
        Object.assign(control.style, {
            left: `${left / TwipsPerPixel}px`,
            top: `${top / TwipsPerPixel}px`,
            width: `${width / TwipsPerPixel}px`,
            height: `${height / TwipsPerPixel}px`,
        });
    }
}

// The page's options, named as tamberlow-render's: clock, stamps, operations and clear.
// Throws the reason for a value the renderer would refuse.
function ReadOptions(query) {
    const options = { clock: null, stamps: 0, operations: ProgramPairing.map(operationNamed), clear: false };
    if (query.has("clock")) {
        const text = query.get("clock");
        if (!/^-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(text))
            throw `clock takes a number, not "${text}"`;
        options.clock = Number(text);
        if (!Number.isFinite(options.clock)) throw "clock takes a finite number of seconds";
    }
    if (query.has("stamps")) {
        const text = query.get("stamps");
        if (!/^-?\d+$/.test(text)) throw `stamps takes a number, not "${text}"`;
        options.stamps = Number(text);
        if (options.stamps < 0) throw "stamps cannot be negative";
    }
    if (query.has("operations")) {
        const names = query.get("operations").split(",");
        if (names.length !== 2)
            throw `operations takes two raster operations, FIRST,SECOND, not "${query.get("operations")}"`;
        options.operations = names.map(ParseOperation);
    }
    options.clear = query.has("clear");
    return options;
}

function ParseOperation(text) {
    const named = operationNamed(text);
    if (named) return named;
    if (!/^0[xX]/.test(text))
        throw `operations: "${text}" is not a raster operation; give a name such as SRCAND or a code such as 0x008800C6`;
    const code = /^0[xX][0-9a-fA-F]+$/.test(text) ? Number.parseInt(text.slice(2), 16) : NaN;
    if (!(code <= 0x00ffffff))
        throw `operations: ${text} is not a raster-operation code, a hexadecimal number up to 0x00FFFFFF`;
    if (truthTable(code) >> 4 !== (truthTable(code) & 0xf))
        throw `operations: ${text} needs a brush (its truth table depends on the pattern); only operations of source and destination alone are drawn`;
    return { ...operationOf(code), code };
}

// The page's clock: with the clock option each stamp sees 0.01 s more than the
// last, as the renderer's; otherwise the time of day when the stamp was due.
let fixedClock = null;
let stampsMade = 0;
let secondsAtOrigin = 0;
function ClockReading(due) {
    if (fixedClock !== null) return fixedClock + 0.01 * stampsMade;
    return (secondsAtOrigin + due / 1000) % SecondsPerDay;
}

function StartTheClock() {
    const now = new Date();
    const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
    secondsAtOrigin = (now - midnight) / 1000 - performance.now() / 1000;
}

function Fail(reason) {
    status.textContent = reason;
}

function EngineError() {
    return engine.UTF8ToString(engine._tamberlow_error());
}

// Copies the rectangles the engine drew since the last frame, and only those, to the canvas.
let sceneImage = null;
function Present() {
    picBack.dataset.stamps = stampsMade;
    const count = engine._tamberlow_present();
    if (count === 0) return;
    const pixels = engine._tamberlow_presented_pixels();
    if (!sceneImage || sceneImage.data.buffer !== engine.HEAPU8.buffer || sceneImage.data.byteOffset !== pixels) {
        const size = picBack.width * picBack.height * 4;
        sceneImage = new ImageData(new Uint8ClampedArray(engine.HEAPU8.buffer, pixels, size), picBack.width);
    }
    const rects = engine._tamberlow_damaged_rects() >> 2;
    for (let rect = rects; rect < rects + 4 * count; rect += 4) {
        const [x, y, width, height] = engine.HEAP32.subarray(rect, rect + 4);
        picture.putImageData(sceneImage, 0, 0, x, y, width, height);
    }
}

// Decodes the picture with the browser's own decoder and makes it the scene. A
// picture that cannot be used leaves the scene as it was and says why in one line.
async function UsePicture(blob, name) {
    const refuse = (reason) => {
        Fail(`Cannot load the picture "${name}": ${reason}.`);
        return false;
    };
    let bitmap;
    try {
        bitmap = await createImageBitmap(blob, { colorSpaceConversion: "none", imageOrientation: "from-image" });
    } catch {
        return refuse("the browser cannot read it as a picture");
    }
    const { width, height } = bitmap;
    const buffer = engine._tamberlow_picture_buffer(width, height);
    if (!buffer) return refuse(EngineError());
    let decoded;
    try {
        const canvas = new OffscreenCanvas(width, height);
        const context = canvas.getContext("2d");
        context.fillStyle = "#fff";
        context.fillRect(0, 0, width, height);
        context.drawImage(bitmap, 0, 0);
        decoded = context.getImageData(0, 0, width, height).data;
    } catch {
        return refuse(`there is not enough memory in the browser for a ${width} × ${height} picture`);
    } finally {
        bitmap.close();
    }
    engine.HEAPU8.set(decoded, buffer);
    const [, , , viewWidth, viewHeight] = layout.find(([id]) => id === "picBackBox");
    if (!engine._tamberlow_make_scene(viewWidth / TwipsPerPixel, viewHeight / TwipsPerPixel))
        return refuse(EngineError());
    picBack.width = engine._tamberlow_view_width();
    picBack.height = engine._tamberlow_view_height();
    sceneImage = null;
    byId("pictureDescription").textContent =
        `The background picture with the stamped discs, ${width} × ${height} pixels.`;
    status.textContent = "";
    Present();
    return true;
}

function DefaultPicture() {
    const start = engine._tamberlow_default_picture();
    const bytes = engine.HEAPU8.slice(start, start + engine._tamberlow_default_picture_size());
    return new Blob([bytes], { type: "image/jpeg" });
}

// Timer1: while enabled, one stamp is due every 10 ms; each frame makes those due since the last.
let Timer1 = { enabled: false, nextDue: 0 };
function StampNext(due) {
    if (!engine._tamberlow_stamp_next(ClockReading(due))) {
        Timer1.enabled = false;
        Fail(EngineError());
    }
    ++stampsMade;
}

// Makes the stamps due by now: on every frame, and before a click stops or clears
// the animation, which then sees it as far as the timer has gone.
function MakeStampsDue(now) {
    for (; Timer1.enabled && Timer1.nextDue <= now; Timer1.nextDue += TimerIntervalMilliseconds)
        StampNext(Timer1.nextDue);
}

function Frame(now) {
    MakeStampsDue(now);
    Present();
    requestAnimationFrame(Frame);
}

function cmdStart_Click() {
    if (Timer1.enabled) return;
    Timer1 = { enabled: true, nextDue: performance.now() + TimerIntervalMilliseconds };
}

function Command1_Click() {
    MakeStampsDue(performance.now());
    Timer1.enabled = false;
}

function cmdClear_Click() {
    MakeStampsDue(performance.now());
    engine._tamberlow_clear();
}

function mnuAuthor_Click() {
    Text1.style.color = Text2.style.color = "#000";
    highlighted = null;
    frmAuthor.showModal();
    for (const text of [Text1, Text2]) {
        text.setSelectionRange(0, 0);
        text.scrollTop = 0;
    }
    // Centred on its owner window, as the program's dialog is.
    const owner = byId("frmMain").getBoundingClientRect();
    Object.assign(frmAuthor.style, {
        margin: "0",
        left: `${Math.max(0, owner.left + (owner.width - frmAuthor.offsetWidth) / 2)}px`,
        top: `${Math.max(0, owner.top + (owner.height - frmAuthor.offsetHeight) / 2)}px`,
    });
}

let highlighted = null;
function Highlight(blue, black) {
    if (highlighted === blue) return;
    blue.style.color = "#00f";
    black.style.color = "#000";
    highlighted = blue;
}

function SetUpAuthorDialog() {
    Text1.value = AuthorNote;
    Text2.value = ContactLines;
    // The texts take their own mouse moves, not their frames'.
    byId("Frame1Author").addEventListener("mousemove", (event) => event.target !== Text1 && Highlight(Text1, Text2));
    byId("Frame2Author").addEventListener("mousemove", (event) => event.target !== Text2 && Highlight(Text2, Text1));
    byId("cmdOk").addEventListener("click", () => frmAuthor.close());
    // Only "Bye " closes the dialog, by a click or Enter, wherever the focus is; never Escape.
    frmAuthor.addEventListener("cancel", (event) => event.preventDefault());
    frmAuthor.addEventListener("keydown", (event) => {
        if (event.key === "Escape") event.preventDefault();
        if (event.key === "Enter") {
            event.preventDefault();
            frmAuthor.close();
        }
    });
}

function SetUpPictureChoice() {
    const chooser = byId("pictureFile");
    chooser.addEventListener("change", () => chooser.files[0] && UsePicture(chooser.files[0], chooser.files[0].name));
    const window = byId("frmMain");
    window.addEventListener("dragover", (event) => event.preventDefault());
    window.addEventListener("drop", (event) => {
        event.preventDefault();
        const file = event.dataTransfer.files[0];
        if (file) UsePicture(file, file.name);
    });
}

// The stamp you can step through: the engine stamps once and keeps the patch
// around it before and after each blit, and the two sources.
const Step = { Before: 0, Mask: 1, AfterFirst: 2, Sprite: 3, AfterSecond: 4 };
const patchSize = engine._tamberlow_patch_size();
const patchMargin = engine._tamberlow_patch_margin();
const spriteSize = engine._tamberlow_sprite_size();
const stepCanvases = [
    { canvas: byId("stepBefore"), result: Step.Before },
    { canvas: byId("stepFirst"), source: Step.Mask, destination: Step.Before, result: Step.AfterFirst },
    { canvas: byId("stepSecond"), source: Step.Sprite, destination: Step.AfterFirst, result: Step.AfterSecond },
];
let stepped = null;

function StepPixel(step, size, x, y) {
    const start = engine._tamberlow_step_pixels(step) + (y * size + x) * 4;
    return Array.from(engine.HEAPU8.subarray(start, start + 3));
}

const bits = (channels) => channels.map((channel) => channel.toString(2).padStart(8, "0")).join(" ");

function ShowPixelBits(shown, x, y) {
    const lines = [`Pixel ${x}, ${y} of the patch; red, green and blue:`];
    const sourceX = x - patchMargin;
    const sourceY = y - patchMargin;
    const inside = sourceX >= 0 && sourceY >= 0 && sourceX < spriteSize && sourceY < spriteSize;
    if (shown.source !== undefined && inside) {
        lines.push(`S      ${bits(StepPixel(shown.source, spriteSize, sourceX, sourceY))}`);
        lines.push(`D      ${bits(StepPixel(shown.destination, patchSize, x, y))}`);
        lines.push(`result ${bits(StepPixel(shown.result, patchSize, x, y))}`);
    } else {
        lines.push(`scene  ${bits(StepPixel(shown.result, patchSize, x, y))}`);
        if (shown.source !== undefined) lines.push("outside the blit: the scene as it was");
    }
    byId("pixelBits").textContent = lines.join("\n");
}

function StampOnce(event) {
    event.preventDefault();
    const first = operations[byId("firstOperation").selectedIndex];
    const second = operations[byId("secondOperation").selectedIndex];
    const x = Math.trunc(Number(byId("stampLeft").value));
    const y = Math.trunc(Number(byId("stampTop").value));
    const spriteNo = Number(byId("stampSprite").value);
    if (!engine._tamberlow_step_stamp(x, y, spriteNo, first.code, second.code)) {
        Fail(EngineError());
        return;
    }
    for (const { canvas, result } of stepCanvases) {
        canvas.width = canvas.height = patchSize;
        const start = engine._tamberlow_step_pixels(result);
        const pixels = new Uint8ClampedArray(engine.HEAPU8.buffer, start, patchSize * patchSize * 4);
        canvas.getContext("2d").putImageData(new ImageData(pixels, patchSize), 0, 0);
    }
    document.querySelector(".firstName").textContent = label(first);
    document.querySelector(".firstFormula").textContent = first.formula;
    document.querySelector(".secondName").textContent = label(second);
    document.querySelector(".secondFormula").textContent = second.formula;
    stepped = { x: patchMargin, y: patchMargin };
    byId("pixelBits").textContent = "Point at a square of a patch, or focus one and use the arrow keys.";
}

function SetUpStepping() {
    for (const select of [byId("firstOperation"), byId("secondOperation")])
        for (const operation of operations) select.add(new Option(`${label(operation)}: ${operation.formula}`));
    const choosePairing = ([first, second]) => {
        byId("firstOperation").selectedIndex = operations.indexOf(operationNamed(first));
        byId("secondOperation").selectedIndex = operations.indexOf(operationNamed(second));
    };
    choosePairing(ProgramPairing);
    byId("programPairing").addEventListener("click", () => choosePairing(ProgramPairing));
    byId("otherPairing").addEventListener("click", () => choosePairing(OtherPairing));
    byId("stepForm").addEventListener("submit", StampOnce);
    for (const shown of stepCanvases) {
        const { canvas } = shown;
        canvas.tabIndex = 0;
        canvas.addEventListener("mousemove", (event) => {
            if (!stepped) return;
            const x = Math.floor((event.offsetX * patchSize) / canvas.clientWidth);
            const y = Math.floor((event.offsetY * patchSize) / canvas.clientHeight);
            if (x >= 0 && y >= 0 && x < patchSize && y < patchSize) ShowPixelBits(shown, x, y);
        });
        canvas.addEventListener("keydown", (event) => {
            const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
            if (!stepped || !moves[event.key]) return;
            event.preventDefault();
            const [dx, dy] = moves[event.key];
            stepped.x = Math.min(patchSize - 1, Math.max(0, stepped.x + dx));
            stepped.y = Math.min(patchSize - 1, Math.max(0, stepped.y + dy));
            ShowPixelBits(shown, stepped.x, stepped.y);
        });
    }
}

async function Form_Load() {
    ApplyLayout();
    SetUpAuthorDialog();
    SetUpPictureChoice();
    SetUpStepping();
    byId("cmdStart").addEventListener("click", cmdStart_Click);
    byId("Command1").addEventListener("click", Command1_Click);
    byId("cmdClear").addEventListener("click", cmdClear_Click);
    byId("mnuAuthor").addEventListener("click", mnuAuthor_Click);
    byId("Command1").focus();

    // Options the renderer would refuse are refused, with its reason, and the page opens without them.
    let options;
    let refused = null;
    try {
        options = ReadOptions(new URLSearchParams(location.search));
    } catch (reason) {
        options = ReadOptions(new URLSearchParams());
        refused = `The page's options: ${reason}.`;
    }
    StartTheClock();
    fixedClock = options.clock;
    engine._tamberlow_set_operations(options.operations[0].code, options.operations[1].code);
    if (await UsePicture(DefaultPicture(), "back.jpg")) {
        for (let stamp = 0; stamp < options.stamps; ++stamp) StampNext(0);
        if (options.clear) engine._tamberlow_clear();
        Present();
    }
    if (refused) Fail(refused);
    document.body.dataset.ready = "true";
    requestAnimationFrame(Frame);
}

await Form_Load();
