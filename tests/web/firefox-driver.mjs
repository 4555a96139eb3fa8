// SPDX-License-Identifier: MIT
// Firefox for the page's tests, which Debian's packages cannot drive through a
// WebDriver server: puppeteer-core over WebDriver BiDi. pagetest.py starts it and
// sends one command a line on stdin as JSON, {"command": ..., "arguments": [...]};
// each answer is one line on stdout, {"value": ...} or {"error": "..."}.
// The first line, the browser's options, gets the answer once Firefox is ready.

import { createInterface } from "node:readline";
import puppeteer from "puppeteer-core";

const lines = createInterface({ input: process.stdin })[Symbol.asyncIterator]();
const answer = (message) => process.stdout.write(JSON.stringify(message) + "\n");

const { viewport, scale, colorScheme, environment } = JSON.parse((await lines.next()).value);
let browser;
let page;
try {
    browser = await puppeteer.launch({
        browser: "firefox",
        protocol: "webDriverBiDi",
        executablePath: "/usr/bin/firefox-esr",
        headless: true,
        env: { ...process.env, ...environment },
        // 0 asks pages for the dark scheme, 1 for the light one, whatever the desktop's.
        extraPrefsFirefox: { "layout.css.prefers-color-scheme.content-override": colorScheme === "dark" ? 0 : 1 },
    });
    // A page of our own: the first tab's document never gets the focus, so keys
    // would move it but never press a button.
    page = await browser.newPage();
    await page.setViewport({ width: viewport[0], height: viewport[1], deviceScaleFactor: scale });
    answer({ value: null });
} catch (error) {
    answer({ error: String(error?.stack ?? error) });
    process.exit(1);
}

// puppeteer names the keys as KeyboardEvent.key does, where Space is " ".
const keyNames = { Space: " " };

async function CentreOf(selector) {
    return page.$eval(selector, (element) => {
        element.scrollIntoView({ block: "center", inline: "center" });
        const box = element.getBoundingClientRect();
        return [box.x + box.width / 2, box.y + box.height / 2];
    });
}

const commands = {
    Open: (url) => page.goto(url, { waitUntil: "load" }).then(() => null),
    // A function body that may await, given arguments, as WebDriver runs scripts;
    // what it throws comes back as its stack, whatever it is.
    Script: async (body, args) => {
        const result = await page.evaluate(`(async function () {\n${body}\n}).apply(null, ${JSON.stringify(args)})
            .then((value) => ({ value }), (error) => ({ error: String(error?.stack ?? error) }))`);
        if ("error" in result) throw result.error;
        return result.value;
    },
    Click: (selector) => page.click(selector),
    Press: (key) => page.keyboard.press(keyNames[key] ?? key),
    MoveTo: async (selector, dx, dy) => {
        const [x, y] = await CentreOf(selector);
        await page.mouse.move(x + dx, y + dy);
    },
    Tap: async (selector) => {
        const [x, y] = await CentreOf(selector);
        await page.touchscreen.tap(x, y);
    },
    ChooseFile: async (selector, path) => (await page.$(selector)).uploadFile(path),
    Screenshot: () => page.screenshot({ encoding: "base64" }),
    Cookies: () => browser.cookies(),
};

for await (const line of lines) {
    const { command, arguments: args } = JSON.parse(line);
    try {
        answer({ value: (await commands[command](...args)) ?? null });
    } catch (error) {
        answer({ error: String(error?.stack ?? error) });
    }
}
await browser.close();
