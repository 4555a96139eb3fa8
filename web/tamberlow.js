// SPDX-License-Identifier: MIT
// The program's window as a page. The engine, compiled to WebAssembly, draws every
// pixel; the page only tells it when to stamp and copies what it drew to the canvas.

const engine = await globalThis.createTamberlowEngine();

// The windows' definitions and the raster operations, the ones the desktop program
// and the renderer are built from, with places in pixels, as the build put them in the page.
const definitions = JSON.parse(document.getElementById("definitions").textContent);
const { frmMain: mainForm, frmAuthor: authorForm, rasterOperations: operations } = definitions;
const SecondsPerDay = 86400;

const operationNamed = (name) => operations.find((operation) => operation.name === name);
const operationCoded = (code) => operations.find((operation) => operation.code === code);
const label = (operation) => operation.name || `0x${operation.code.toString(16).toUpperCase().padStart(8, "0")}`;
const ProgramPairing = definitions.programOperations.map(operationCoded);
const OtherPairing = ["SRCAND", "SRCPAINT"].map(operationNamed);

const byId = (id) => document.getElementById(id);
const picBack = byId("picBack");
// The scene's canvas in memory rather than on the graphics card, where WebKit takes
// a third of a millisecond to put each rectangle, however small.
const picture = picBack.getContext("2d", { willReadFrequently: true });
const status = byId("status");
const frmAuthor = byId("frmAuthor");
const Text1 = byId("Text1");
const Text2 = byId("Text2");

const px = (pixels) => `${pixels}px`;
const control = (window, name) => window.querySelector(`[data-control="${name}"]`);

// Puts each control of the window where the desktop program does, in pixels from
// its parent's top-left corner, with its caption. The controls the program hides,
// the scene's untouched copy, the sprites and the mask, are not on the page.
function ApplyLayout(window, form) {
    window.querySelector(".caption").textContent = form.caption;
    Object.assign(window.querySelector(".client").style, { width: px(form.clientWidth), height: px(form.clientHeight) });
    for (const { name, caption, left, top, width, height } of form.controls) {
        const placed = control(window, name);
        if (!placed) continue;
        if (caption) (placed.querySelector(":scope > legend") ?? placed).textContent = caption;
        placed.classList.add("placed");
        Object.assign(placed.style, { left: px(left), top: px(top), width: px(width), height: px(height) });
    }
}

// The keyboard visits the controls in the window's order: each control, and the
// frames it sits in, come after those before it.
function SetTabOrder(window, order) {
    for (const name of order)
        for (let node = control(window, name); !node.classList.contains("client"); node = node.parentElement)
            node.parentElement.append(node);
}

const FirstInTabOrder = (window, form) => control(window, form.tabOrder[0]);

// A text as the definition stores it, each line ended by CR LF, as a text box shows it.
const Shown = (lines) => lines.replaceAll("\r\n", "\n").replace(/\n$/, "");

function SetUpWindows() {
    document.documentElement.style.setProperty("--form-font-size", px(definitions.defaultFontPixels));
    frmAuthor.style.setProperty("--frame-caption-font-size", px(authorForm.frameCaptionFontPixels));
    const window = byId("frmMain");
    ApplyLayout(window, mainForm);
    ApplyLayout(frmAuthor, authorForm);
    SetTabOrder(window, mainForm.tabOrder);
    SetTabOrder(frmAuthor, authorForm.tabOrder);
    byId("mnuAuthor").textContent = mainForm.mnuAuthor;
    picBack.setAttribute("aria-label", mainForm.pictureName);
    byId("pictureDescription").textContent = `${mainForm.pictureDescription}.`;
    Text1.value = Shown(authorForm.authorNote);
    Text2.value = Shown(authorForm.contactLines);
    for (const text of [Text1, Text2])
        text.setAttribute("aria-label", text.parentElement.querySelector("legend").textContent);
    byId("cmdOk").setAttribute("aria-label", authorForm.cmdOkAccessibleName);
}

// On a screen narrower than the window, the window and its dialog shrink as one
// piece to its width.
let windowScale = 1;
function FitToScreen() {
    const window = byId("frmMain");
    windowScale = Math.min(1, document.querySelector("main").clientWidth / window.offsetWidth);
    document.documentElement.style.setProperty("--window-scale", windowScale);
    Object.assign(document.querySelector(".windowPlace").style, {
        width: px(window.offsetWidth * windowScale),
        height: px(window.offsetHeight * windowScale),
    });
    if (frmAuthor.open) PlaceDialog();
}

// The page's options, named as tamberlow-render's: clock, stamps, operations and clear.
// Throws the reason for a value the renderer would refuse.
function ReadOptions(query) {
    const options = { clock: null, stamps: 0, operations: definitions.programOperations, clear: false };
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
        const codes = engine.ccall("tamberlow_parse_operations", "number", ["string"], [query.get("operations")]);
        if (!codes) throw `operations${EngineError()}`;
        options.operations = Array.from(engine.HEAPU32.subarray(codes >> 2, (codes >> 2) + 2));
    }
    if (query.has("clear")) {
        // As the renderer's --clear, it takes no value.
        if (query.get("clear") !== "") throw `clear takes no value, not "${query.get("clear")}"`;
        options.clear = true;
    }
    return options;
}

// The time of day when a stamp was due. The clock option fixes the engine's own
// clock instead, which then gives each stamp 0.01 s more than the last.
let stampsMade = 0;
let secondsAtOrigin = 0;
function ClockReading(due) {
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

// The engine could not do what was asked: its reason, in one line.
function EngineFailed(what) {
    Fail(`Cannot ${what}: ${EngineError()}.`);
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
    const view = mainForm.controls.find(({ name }) => name === "picBack");
    if (!engine._tamberlow_make_scene(view.width, view.height))
        return refuse(EngineError());
    picBack.width = engine._tamberlow_view_width();
    picBack.height = engine._tamberlow_view_height();
    sceneImage = null;
    byId("pictureDescription").textContent = `${mainForm.pictureDescription}, ${width} × ${height} pixels.`;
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
        return EngineFailed("stamp");
    }
    ++stampsMade;
}

// Makes the stamps due by now: on every frame, and before a click stops or clears
// the animation, which then sees it as far as the timer has gone.
function MakeStampsDue(now) {
    for (; Timer1.enabled && Timer1.nextDue <= now; Timer1.nextDue += mainForm.timerIntervalMilliseconds)
        StampNext(Timer1.nextDue);
}

function Frame(now) {
    MakeStampsDue(now);
    Present();
    requestAnimationFrame(Frame);
}

function cmdStart_Click() {
    if (Timer1.enabled) return;
    Timer1 = { enabled: true, nextDue: performance.now() + mainForm.timerIntervalMilliseconds };
}

function Command1_Click() {
    MakeStampsDue(performance.now());
    Timer1.enabled = false;
}

function ClearPicture() {
    if (!engine._tamberlow_clear()) EngineFailed("clear the picture");
}

function cmdClear_Click() {
    MakeStampsDue(performance.now());
    ClearPicture();
}

function mnuAuthor_Click() {
    Text1.style.color = Text2.style.color = "#000";
    highlighted = null;
    frmAuthor.showModal();
    for (const text of [Text1, Text2]) {
        text.setSelectionRange(0, 0);
        text.scrollTop = 0;
    }
    FirstInTabOrder(frmAuthor, authorForm).focus();
    PlaceDialog();
}

// Centred on its owner window, as the program's dialog is, and on the screen whole.
function PlaceDialog() {
    const owner = byId("frmMain").getBoundingClientRect();
    const width = frmAuthor.offsetWidth * windowScale;
    const height = frmAuthor.offsetHeight * windowScale;
    const within = (start, room, size) => Math.max(0, Math.min(start, room - size));
    // On whole device pixels: placed between them, WebKit draws the dialog's texts blurred.
    const onPixels = (position) => Math.round(position * devicePixelRatio) / devicePixelRatio;
    const { clientWidth, clientHeight } = document.documentElement;
    frmAuthor.style.setProperty("--dialog-left", px(onPixels(within(owner.left + (owner.width - width) / 2, clientWidth, width))));
    frmAuthor.style.setProperty("--dialog-top", px(onPixels(within(owner.top + (owner.height - height) / 2, clientHeight, height))));
}

let highlighted = null;
function Highlight(blue, black) {
    if (highlighted === blue) return;
    blue.style.color = "#00f";
    black.style.color = "#000";
    highlighted = blue;
}

function SetUpAuthorDialog() {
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

const bits = (channel) => channel.toString(2).padStart(8, "0");

// The bits of the pixel at (x, y) of a patch, each channel of each row in its own
// column, so that S, D and their result line up bit by bit.
function ShowPixelBits(shown, x, y) {
    const sourceX = x - patchMargin;
    const sourceY = y - patchMargin;
    const inside = sourceX >= 0 && sourceY >= 0 && sourceX < spriteSize && sourceY < spriteSize;
    const rows = shown.source !== undefined && inside
        ? [
            ["S", StepPixel(shown.source, spriteSize, sourceX, sourceY)],
            ["D", StepPixel(shown.destination, patchSize, x, y)],
            ["result", StepPixel(shown.result, patchSize, x, y)],
        ]
        : [["scene", StepPixel(shown.result, patchSize, x, y)]];
    byId("pixelCaption").textContent = `Pixel ${x}, ${y} of the patch; red, green and blue:`;
    const table = byId("pixelRows");
    table.tBodies[0].replaceChildren(...rows.map(([name, channels]) => {
        const row = document.createElement("tr");
        const heading = document.createElement("th");
        heading.scope = "row";
        heading.textContent = name;
        row.append(heading, ...channels.map((channel) => {
            const cell = document.createElement("td");
            cell.textContent = bits(channel);
            return cell;
        }));
        return row;
    }));
    table.hidden = false;
    byId("pixelNote").hidden = shown.source === undefined || inside;
}

function ShowPixelPrompt(text) {
    byId("pixelCaption").textContent = text;
    byId("pixelRows").hidden = byId("pixelNote").hidden = true;
}

// Names the two operations under the patches they make.
function ShowStepOperations(first, second) {
    document.querySelector(".firstName").textContent = label(first);
    document.querySelector(".firstFormula").textContent = first.formula;
    document.querySelector(".secondName").textContent = label(second);
    document.querySelector(".secondFormula").textContent = second.formula;
}

function StampOnce(event) {
    event.preventDefault();
    const first = operations[byId("firstOperation").selectedIndex];
    const second = operations[byId("secondOperation").selectedIndex];
    const x = Math.trunc(Number(byId("stampLeft").value));
    const y = Math.trunc(Number(byId("stampTop").value));
    const spriteNo = Number(byId("stampSprite").value);
    if (!engine._tamberlow_step_stamp(x, y, spriteNo, first.code, second.code))
        return EngineFailed("stamp step by step");
    for (const { canvas, result } of stepCanvases) {
        canvas.width = canvas.height = patchSize;
        const start = engine._tamberlow_step_pixels(result);
        const pixels = new Uint8ClampedArray(engine.HEAPU8.buffer, start, patchSize * patchSize * 4);
        canvas.getContext("2d").putImageData(new ImageData(pixels, patchSize), 0, 0);
    }
    ShowStepOperations(first, second);
    stepped = { x: patchMargin, y: patchMargin };
    ShowPixelPrompt("Point at a square of a patch, or focus one and use the arrow keys.");
}

function SetUpStepping() {
    for (const select of [byId("firstOperation"), byId("secondOperation")])
        for (const operation of operations) select.add(new Option(`${label(operation)}: ${operation.formula}`));
    const choosePairing = ([first, second]) => {
        byId("firstOperation").selectedIndex = operations.indexOf(first);
        byId("secondOperation").selectedIndex = operations.indexOf(second);
    };
    choosePairing(ProgramPairing);
    ShowStepOperations(...ProgramPairing);
    for (const [id, pairing] of [["programPairing", ProgramPairing], ["otherPairing", OtherPairing]]) {
        byId(id).textContent = pairing.map(label).join(" then ");
        byId(id).addEventListener("click", () => choosePairing(pairing));
    }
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
    SetUpWindows();
    SetUpAuthorDialog();
    SetUpPictureChoice();
    SetUpStepping();
    byId("cmdStart").addEventListener("click", cmdStart_Click);
    byId("Command1").addEventListener("click", Command1_Click);
    byId("cmdClear").addEventListener("click", cmdClear_Click);
    byId("mnuAuthor").addEventListener("click", mnuAuthor_Click);
    FirstInTabOrder(byId("frmMain"), mainForm).focus();
    await Promise.all([...document.fonts].map((face) => face.load()));
    FitToScreen();
    addEventListener("resize", FitToScreen);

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
    if (options.clock !== null && !engine._tamberlow_fix_clock(options.clock)) EngineFailed("fix the clock");
    if (!engine._tamberlow_set_operations(...options.operations)) EngineFailed("use the operations");
    if (await UsePicture(DefaultPicture(), "back.jpg")) {
        for (let stamp = 0; stamp < options.stamps; ++stamp) StampNext(0);
        if (options.clear) ClearPicture();
        Present();
    }
    if (refused) Fail(refused);
    document.body.dataset.ready = "true";
    requestAnimationFrame(Frame);
}

await Form_Load();
