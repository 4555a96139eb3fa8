# SPDX-License-Identifier: MIT
"""What the page's tests share: the built page in a browser of the engine that
TAMBERLOW_ENGINE names (Chromium, Firefox or WebKit), the page's canvas as
pixels, tamberlow-render's picture of the same scene, and where the desktop
windows put their controls.

Each test class starts one browser for its tests. The tests speak to it through
PageTest's methods alone (Open, Script, Click, Tap, Press, MoveTo, ChooseFile,
Cookies, Screenshot), which every engine answers alike, and a failure names the engine."""

import base64
import json
import os
import pathlib
import shlex
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PAGE_DIR = pathlib.Path(os.environ.get("TAMBERLOW_PAGE_DIR", "build/web"))
RENDER = os.environ.get("TAMBERLOW_RENDER", "")
BACKGROUND = os.environ.get("TAMBERLOW_BACKGROUND", "assets/back.jpg")
WINDOW_LAYOUT = os.environ.get("TAMBERLOW_WINDOW_LAYOUT", "")
ENGINE = os.environ.get("TAMBERLOW_ENGINE", "Chromium")
HERE = pathlib.Path(__file__).resolve().parent
# Where npm put puppeteer-core and axe-core, beside a copy of firefox-driver.mjs,
# which finds its modules from its own folder.
NODE_MODULES = pathlib.Path(os.environ.get("TAMBERLOW_NODE_MODULES", HERE / "node_modules"))

# A script as WebDriver runs one, a function body given arguments, that may also
# await: its value, or its failure's stack.
AsyncScript = """
const done = arguments[arguments.length - 1];
(async function () {
%s
}).apply(null, Array.prototype.slice.call(arguments, 0, -1)).then(
    value => done({ value: value === undefined ? null : value }),
    error => done({ error: String(error && error.stack || error) }));"""


class ScriptError(Exception):
    pass


class WebDriverBrowser:
    """Chromium or WebKit through selenium and the engine's own WebDriver server."""

    def __init__(self, driver, cleanups=()):
        self.driver = driver
        self.cleanups = list(cleanups)
        driver.set_script_timeout(120)

    def Open(self, url):
        self.driver.get(url)

    def Script(self, body, *arguments):
        result = self.driver.execute_async_script(AsyncScript % body, *arguments)
        if "error" in result:
            raise ScriptError(result["error"])
        return result["value"]

    def Element(self, selector):
        return self.driver.find_element("css selector", selector)

    def Click(self, selector):
        self.Element(selector).click()

    def Press(self, key):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        named = {"Space": Keys.SPACE, "Tab": Keys.TAB, "Enter": Keys.ENTER, "Escape": Keys.ESCAPE,
                 "ArrowLeft": Keys.ARROW_LEFT, "ArrowRight": Keys.ARROW_RIGHT, "ArrowUp": Keys.ARROW_UP,
                 "ArrowDown": Keys.ARROW_DOWN}
        ActionChains(self.driver).send_keys(named.get(key, key)).perform()

    def MoveTo(self, selector, dx, dy):
        from selenium.webdriver.common.action_chains import ActionChains
        element = self.Element(selector)
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center', inline: 'center'})", element)
        ActionChains(self.driver).move_to_element_with_offset(element, dx, dy).perform()

    def Tap(self, selector):
        from selenium.webdriver.common.actions import interaction
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.pointer_input import PointerInput
        finger = ActionBuilder(self.driver, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        finger.pointer_action.move_to(self.Element(selector)).pointer_down().pointer_up()
        finger.perform()

    def ChooseFile(self, selector, path):
        self.Element(selector).send_keys(str(path))

    def Screenshot(self):
        return self.driver.get_screenshot_as_png()

    def Cookies(self):
        return self.driver.get_cookies()

    def PageDied(self):
        """Whether the page's process has died: WebKit's driver then ends the
        session, Chromium's says the tab crashed."""
        from selenium.common.exceptions import InvalidSessionIdException, WebDriverException
        try:
            self.driver.title
            return False
        except InvalidSessionIdException:
            return True
        except WebDriverException as error:
            return "crash" in str(error)

    def Quit(self):
        try:
            self.driver.quit()
        finally:
            for cleanup in reversed(self.cleanups):
                cleanup()


def StartChromium(viewport, scale, colorScheme, environment):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.TemporaryDirectory(prefix="tamberlow-chromium-")
    for argument in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--window-size=1400,1000",
                     "--user-data-dir=" + profile.name):
        options.add_argument(argument)
    # Chromium's sandbox cannot start for root, and needs none for our own page.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service("/usr/bin/chromedriver", env={**os.environ, **environment})
    browser = WebDriverBrowser(webdriver.Chrome(service=service, options=options), [profile.cleanup])
    # The window's size is its frame's, and no narrower than 500: the viewport is set apart.
    browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": viewport[0], "height": viewport[1], "deviceScaleFactor": scale, "mobile": False})
    browser.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "prefers-color-scheme", "value": colorScheme}]})
    return browser


def StartXvfb(width, height):
    """An X server of its own for a browser that needs one: the server and its display."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                               "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as display:
        number = display.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def StartWebKit(viewport, scale, colorScheme, environment):
    from selenium.webdriver.remote.file_detector import UselessFileDetector
    from selenium.webdriver.remote.webdriver import WebDriver
    from selenium.webdriver.webkitgtk.options import Options
    from selenium.webdriver.webkitgtk.service import Service
    server, display = StartXvfb(viewport[0] * scale + 200, viewport[1] * scale + 200)
    options = Options()
    # WebKitGTK's own browser, in the folder of the machine's architecture.
    options.binary_location = str(next(pathlib.Path("/usr/lib").glob("*/webkit2gtk-4.1/MiniBrowser")))
    options.add_argument("--automation")
    if colorScheme == "dark":
        options.add_argument("--dark-mode")
    # GDK_SCALE is WebKitGTK's device scale.
    service = Service("/usr/bin/WebKitWebDriver",
                      env={**os.environ, **environment, "DISPLAY": display, "GDK_SCALE": str(scale)})
    try:
        service.start()
        driver = WebDriver(command_executor=service.service_url, options=options)
    except Exception:
        service.stop()
        server.kill()
        raise
    # The browser runs here: file inputs take local paths as they are.
    driver.file_detector = UselessFileDetector()
    browser = WebDriverBrowser(driver, [server.kill, service.stop])
    # The window's size is its frame's: grow it by the difference to the viewport's.
    driver.set_window_size(*viewport)
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    driver.set_window_size(2 * viewport[0] - inner[0], 2 * viewport[1] - inner[1])
    return browser


class FirefoxBrowser:
    """Firefox ESR through firefox-driver.mjs, puppeteer-core over WebDriver BiDi."""

    def __init__(self, viewport, scale, colorScheme, environment):
        self.process = subprocess.Popen(
            ["node", str(NODE_MODULES.parent / "firefox-driver.mjs")], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, text=True)
        self.Send({"viewport": viewport, "scale": scale, "colorScheme": colorScheme, "environment": environment})

    def Send(self, message):
        self.process.stdin.write(json.dumps(message) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("Firefox's driver ended")
        answer = json.loads(line)
        if "error" in answer:
            raise ScriptError(answer["error"])
        return answer["value"]

    # Open, Click, Tap, Press, MoveTo and Cookies go to the driver as they are.
    def __getattr__(self, command):
        return lambda *arguments: self.Send({"command": command, "arguments": list(arguments)})

    def Script(self, body, *arguments):
        return self.Send({"command": "Script", "arguments": [body, list(arguments)]})

    def ChooseFile(self, selector, path):
        return self.Send({"command": "ChooseFile", "arguments": [selector, str(path)]})

    def Screenshot(self):
        return base64.b64decode(self.Send({"command": "Screenshot", "arguments": []}))

    def PageDied(self):
        # A dead content process fails the driver's next command with its reason.
        return False

    def Quit(self):
        self.process.stdin.close()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()


Engines = {"Chromium": StartChromium, "Firefox": FirefoxBrowser, "WebKit": StartWebKit}


def StartBrowser(engine=ENGINE, viewport=(1400, 1000), scale=1, colorScheme="light", environment=None):
    """A browser of the engine showing viewport CSS pixels at scale device pixels
    each, asking pages for the colour scheme, its processes with these variables
    added to the environment. WebKit's window is at least 447 pixels wide."""
    return Engines[engine](list(viewport), scale, colorScheme, dict(environment or {}))


def PrivateFonts(engine, fonts, folder):
    """The environment in which the engine's browser knows only those font files,
    through a fontconfig file of its own in folder."""
    fontFolder = pathlib.Path(folder) / "fonts"
    fontFolder.mkdir()
    for font in fonts:
        (fontFolder / pathlib.Path(font).name).symlink_to(font)
    config = pathlib.Path(folder) / "fonts.conf"
    config.write_text(f"""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>{fontFolder}</dir><cachedir>{folder}/cache</cachedir></fontconfig>
""")
    environment = {"FONTCONFIG_FILE": str(config)}
    # Firefox's content processes may read no folder of fonts under /tmp.
    if engine == "Firefox":
        environment["MOZ_DISABLE_CONTENT_SANDBOX"] = "1"
    return environment


def DesktopLayout():
    """Where the desktop windows put each shown control, in pixels in their client
    areas: {window: {control: (left, top, width, height)}}, with the client area
    itself as the control "client"."""
    if not os.access(WINDOW_LAYOUT, os.X_OK):
        raise unittest.SkipTest(f"no window-layout tool at {WINDOW_LAYOUT!r}: build the default preset first")
    printed = subprocess.run([WINDOW_LAYOUT], check=True, capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in printed.splitlines())
    layout = {"frmMain": {"client": (0, 0, int(values["client_width"]), int(values["client_height"]))},
              "frmAuthor": {"client": (0, 0, int(values["about_width"]), int(values["about_height"]))}}
    for name, value in values.items():
        if name.startswith("place_"):
            _, window, control = name.split("_", 2)
            layout[window][control] = tuple(int(number) for number in shlex.split(value)[0].split())
    return layout


def PageUrl(query=""):
    return (PAGE_DIR / "index.html").as_uri() + query


class Picture:
    """Pixels as rows of (red, green, blue) bytes, three to a pixel."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def At(self, x, y):
        start = (y * self.width + x) * 3
        return tuple(self.rgb[start:start + 3])

    def FirstDifference(self, other):
        """None for equal pictures, else a sentence saying where and how they differ."""
        if (self.width, self.height) != (other.width, other.height):
            return f"{self.width} x {self.height} against {other.width} x {other.height}"
        if self.rgb == other.rgb:
            return None
        at = next(i for i in range(len(self.rgb)) if self.rgb[i] != other.rgb[i]) // 3
        x, y = at % self.width, at // self.width
        return f"pixel {x},{y} is {self.At(x, y)} against {other.At(x, y)}"

    def DifferingPixels(self, other):
        """How many pixels differ from those of an equally large picture."""
        return sum(self.rgb[i:i + 3] != other.rgb[i:i + 3] for i in range(0, len(self.rgb), 3))


def Cropped(picture, left, top, width, height):
    """The part of the picture of that size at (left, top)."""
    rows = (picture.rgb[((top + y) * picture.width + left) * 3:((top + y) * picture.width + left + width) * 3]
            for y in range(height))
    return Picture(width, height, b"".join(rows))


def ReadBmp(path):
    data = pathlib.Path(path).read_bytes()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    rgb = bytearray()
    for y in range(abs(height)):
        row = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        for x in range(width):
            blue, green, red = data[row + x * step:row + x * step + 3]
            rgb += bytes((red, green, blue))
    return Picture(width, abs(height), bytes(rgb))


def Rendered(*arguments, background=BACKGROUND):
    """tamberlow-render's scene for these options."""
    if not os.access(RENDER, os.X_OK):
        raise unittest.SkipTest(f"no tamberlow-render at {RENDER!r}: build the default preset first")
    with tempfile.TemporaryDirectory() as folder:
        output = os.path.join(folder, "scene.bmp")
        subprocess.run([RENDER, background, output, *arguments], check=True, stdout=subprocess.DEVNULL)
        return ReadBmp(output)


def ReadPng(data):
    """A PNG's pixels, through ImageMagick's convert."""
    ppm = subprocess.run(["convert", "png:-", "-alpha", "off", "-depth", "8", "ppm:-"], input=data,
                         stdout=subprocess.PIPE, check=True).stdout
    # The header, "P6 width height 255", ends at the one whitespace byte after its fourth word.
    header = ppm.split(maxsplit=4)[:4]
    width, height = int(header[1]), int(header[2])
    return Picture(width, height, ppm[-width * height * 3:])


class PageTest(unittest.TestCase):
    """Each test class shares one browser of the engine, started with the class's
    viewport (CSS pixels), deviceScale, colorScheme and environment."""

    engine = ENGINE
    viewport = (1400, 1000)
    deviceScale = 1
    colorScheme = "light"
    environment = {}

    @classmethod
    def setUpClass(cls):
        cls.Launch()
        cls.addClassCleanup(lambda: cls.browser.Quit())

    @classmethod
    def Launch(cls):
        try:
            cls.browser = StartBrowser(cls.engine, cls.viewport, cls.deviceScale, cls.colorScheme, cls.environment)
        except Exception as error:
            raise RuntimeError(f"{cls.engine} did not start: {error}") from error

    @classmethod
    def StartAgain(cls):
        try:
            cls.browser.Quit()
        except Exception:
            pass  # a driver whose session ended may refuse to quit; its servers stop all the same
        cls.Launch()

    def __str__(self):
        return f"{super().__str__()} in {self.engine}"

    def Open(self, url):
        """Opens url and waits for the page to be ready. A browser whose page
        process dies on the way gets one second try: under load, WebKitGTK's now
        and then fails to load Skia's own shader module as it starts and crashes.
        Dying twice fails."""
        try:
            self.OpenOnce(url)
        except Exception:
            if not self.browser.PageDied():
                raise
            print(f"{self.engine}'s page process died opening {url}: starting the browser again", file=sys.stderr)
            self.StartAgain()
            self.OpenOnce(url)

    def OpenOnce(self, url):
        self.browser.Open(url)
        self.WaitUntil(lambda: self.Script("return document.body.dataset.ready === 'true'"),
                       f"{url} never became ready", timeout=30)

    def Script(self, body, *arguments):
        """The value of body, a function body that may await, run in the page with arguments."""
        return self.browser.Script(body, *arguments)

    def Click(self, selector):
        self.browser.Click(selector)

    def Press(self, key):
        """A key by its name: Tab, Space, Enter, Escape, ArrowLeft, ... or a character."""
        self.browser.Press(key)

    def MoveTo(self, selector, dx=0, dy=0):
        """The pointer to the centre of the element, moved by dx, dy CSS pixels."""
        self.browser.MoveTo(selector, dx, dy)

    def Tap(self, selector):
        """A finger's touch on the middle of the element."""
        self.browser.Tap(selector)

    def ChooseFile(self, selector, path):
        self.browser.ChooseFile(selector, path)

    def Cookies(self):
        return self.browser.Cookies()

    def Screenshot(self):
        """The viewport in device pixels."""
        return ReadPng(self.browser.Screenshot())

    def Text(self, id):
        return self.Script("return document.getElementById(arguments[0]).textContent", id)

    def NextFrames(self, count=2):
        """Waits for the page to draw count more frames."""
        self.Script("""for (let frame = 0; frame < arguments[0]; ++frame)
                           await new Promise(requestAnimationFrame);""", count)

    def Canvas(self, id="picBack"):
        width, height, rgb = self.Script("""
            const canvas = document.getElementById(arguments[0]);
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let rgb = '';
            for (let i = 0; i < data.length; i += 4)
                rgb += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
            return [canvas.width, canvas.height, btoa(rgb)];""", id)
        return Picture(width, height, base64.b64decode(rgb))

    def AssertSamePicture(self, actual, expected, what):
        difference = actual.FirstDifference(expected)
        self.assertIsNone(difference, f"{what} in {self.engine}: {difference}")

    def WaitUntil(self, condition, message, timeout=10):
        """Polls condition until it gives a true value, which it returns; fails with message after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                self.fail(f"{message} in {self.engine}")
            time.sleep(0.05)
