# SPDX-License-Identifier: MIT
"""What the page's tests share: a headless Chromium on the built page, the
page's canvas as pixels, and tamberlow-render's picture of the same scene."""

import base64
import os
import pathlib
import struct
import subprocess
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

PAGE_DIR = pathlib.Path(os.environ.get("TAMBERLOW_PAGE_DIR", "build/web"))
RENDER = os.environ.get("TAMBERLOW_RENDER", "")
BACKGROUND = os.environ.get("TAMBERLOW_BACKGROUND", "assets/back.jpg")


def StartChromium():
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
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    browser.profile = profile
    return browser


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


class PageTest(unittest.TestCase):
    """Each test class shares one browser."""

    @classmethod
    def setUpClass(cls):
        cls.browser = StartChromium()
        cls.addClassCleanup(cls.browser.quit)

    def Open(self, url):
        self.browser.get(url)
        WebDriverWait(self.browser, 30).until(
            lambda browser: browser.execute_script("return document.body.dataset.ready === 'true'"))

    def Script(self, script, *arguments):
        return self.browser.execute_script(script, *arguments)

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
        self.assertIsNone(difference, f"{what}: {difference}")

    def WaitUntil(self, condition, message, timeout=10):
        WebDriverWait(self.browser, timeout, poll_frequency=0.05).until(lambda _: condition(), message)
