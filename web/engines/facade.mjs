// The part of Playwright's page that the browser tests use, for the engines
// Playwright does not drive: each engine's module gives a few primitives
// (run a script, keys, a click or a tap at a point, a navigation, a
// screenshot, the window's size) and everything else is built on them here.
// What an engine's driver cannot do at all throws Unsupported, which the
// tests report as a skip with its reason.
import { existsSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

export class Unsupported extends Error {
  constructor(what, why) {
    super(`${what}: ${why}`);
    this.name = 'Unsupported';
  }
}

// Runs in the page: the elements a selector names, with Playwright's
// `:text-is("...")` at its end read as "whose text is exactly that".
function query(selector) {
  const textIs = selector.match(/^(.*):text-is\("(.*)"\)$/);
  const elements = [...document.querySelectorAll(textIs ? textIs[1] : selector)];
  return textIs ? elements.filter((element) => element.textContent.trim() === textIs[2]) : elements;
}

// A Playwright glob ("**/*.js") as a regular expression on a whole URL.
export function globPattern(glob) {
  const source = glob.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*\*|\*/g, (stars) => (stars === '**' ? '.*' : '[^/]*'));
  return new RegExp(`^${source}$`);
}

// A Playwright key press ("Enter", "Space", "Control+V") as its modifiers
// and its key; with a modifier held a letter names its key, as Ctrl-V is the
// key V whatever the case.
export function chord(keys) {
  const modifiers = keys.split('+');
  const key = modifiers.pop();
  if (key === 'Space') {
    return { modifiers, key: ' ' };
  }
  return { modifiers, key: modifiers.length > 0 && key.length === 1 ? key.toLowerCase() : key };
}

// The font sizes a profile folder asks for, written in Chromium's
// Preferences file as the tests write them: { minimum, standard } in
// pixels, either missing.
export function fontSizes(profile) {
  const file = profile && path.join(profile, 'Default', 'Preferences');
  if (!file || !existsSync(file)) {
    return {};
  }
  const { minimum_font_size: minimum, default_font_size: standard } = JSON.parse(readFileSync(file, 'utf8')).webkit?.webprefs || {};
  return Object.fromEntries(Object.entries({ minimum, standard }).filter(([, size]) => size !== undefined));
}

// The files a browser is downloading into a folder, by their suffixes.
const PARTIAL = /\.(part|download|wkdownload)$/;

async function folderFiles(folder) {
  const files = [];
  for (const name of await readdir(folder)) {
    // A browser renames its files as it writes them: one may be gone.
    const info = await stat(path.join(folder, name)).catch(() => null);
    if (info?.isFile()) {
      files.push({ name, size: info.size });
    }
  }
  return files;
}

// Waits for the next download into `folder`: the first file complete
// there, its size kept for a tenth of a second. The files of before are
// removed at once, before the caller's next step can start a download, so
// the browser keeps the name the page gave.
export async function nextDownload(folder, stopped = () => false) {
  for (const name of readdirSync(folder)) {
    if (statSync(path.join(folder, name)).isFile()) {
      rmSync(path.join(folder, name));
    }
  }
  while (!stopped()) {
    const files = await folderFiles(folder);
    const done = files.find(({ name }) => !PARTIAL.test(name) && !files.some((other) => other.name.startsWith(name + '.')));
    if (done) {
      await sleep(100);
      const again = (await folderFiles(folder)).find(({ name }) => name === done.name);
      if (again?.size === done.size) {
        return { suggestedFilename: () => done.name, path: async () => path.join(folder, done.name) };
      }
    }
    await sleep(20);
  }
  return null;
}

class Locator {
  constructor(page, selector) {
    this.page = page;
    this.selector = selector;
  }

  // `body` runs in the page on the first element found, or on all of them.
  on(body, arg, all = false) {
    return this.page.run(`(() => {
      const elements = (${query})(${JSON.stringify(this.selector)});
      if (!${all} && elements.length === 0) {
        throw new Error('no element for ' + ${JSON.stringify(this.selector)});
      }
      return (${body})(${all} ? elements : elements[0], ${JSON.stringify(arg)});
    })()`);
  }

  evaluate(body, arg) {
    return this.on(body, arg);
  }

  async innerText() {
    return this.page.renderedText(await this.on((element) => element.innerText));
  }

  textContent() {
    return this.on((element) => element.textContent);
  }

  inputValue() {
    return this.on((element) => element.value);
  }

  getAttribute(name) {
    return this.on((element, attribute) => element.getAttribute(attribute), name);
  }

  count() {
    return this.on((elements) => elements.length, null, true);
  }

  isVisible() {
    return this.on((elements) => elements.length > 0 && elements[0].getClientRects().length > 0
      && getComputedStyle(elements[0]).visibility !== 'hidden', null, true);
  }

  click() {
    return this.page.click(this.selector);
  }

  tap() {
    return this.page.tap(this.selector);
  }

  async fill(value) {
    await this.click();
    await this.on((element, text) => {
      element.value = text;
      element.dispatchEvent(new Event('input', { bubbles: true }));
    }, value);
  }

  // The middle of the element's part in view, in the viewport's pixels;
  // scrolled to first only if none of it is in view, as Playwright does.
  async centre() {
    await this.page.waitFor(this.selector);
    return this.on((element) => {
      const shown = (box) => box.bottom > 0 && box.top < innerHeight && box.right > 0 && box.left < innerWidth;
      if (!shown(element.getBoundingClientRect())) {
        element.scrollIntoView({ block: 'center', inline: 'center' });
      }
      const box = element.getBoundingClientRect();
      return {
        x: (Math.max(box.left, 0) + Math.min(box.right, innerWidth)) / 2,
        y: (Math.max(box.top, 0) + Math.min(box.bottom, innerHeight)) / 2,
      };
    });
  }
}

export class FacadePage {
  constructor(context) {
    this.contextOf = context;
    this.listeners = new Map();
    this.keyboard = {
      press: async (keys) => this.pressKeys(chord(keys)),
      type: async (text) => {
        // A line end is the Enter key, as Playwright types it.
        const lines = text.split('\n');
        for (const [at, part] of lines.entries()) {
          if (part !== '') {
            await this.typeText(part);
          }
          if (at < lines.length - 1) {
            await this.pressKeys(chord('Enter'));
          }
        }
      },
    };
    this.mouse = { click: (x, y) => this.clickAt(x, y) };
    this.touchscreen = { tap: (x, y) => this.tapAt(x, y) };
    this.request = {
      get: async (url) => {
        const response = await fetch(url);
        const text = await response.text();
        return { status: () => response.status, text: async () => text };
      },
    };
  }

  context() {
    return this.contextOf;
  }

  on(event, listener) {
    this.listeners.set(event, [...(this.listeners.get(event) || []), listener]);
    if (event === 'download' && !this.watching) {
      this.watchDownloads();
    }
  }

  // Every download of the page told to its listeners as it starts, as
  // Playwright tells it, until the page's context closes.
  async watchDownloads() {
    this.watching = true;
    const folder = this.downloadFolder();
    const closed = () => this.contextOf.closed;
    for (;;) {
      const done = nextDownload(folder, closed);
      let first;
      while (!closed() && !(first = (await folderFiles(folder))[0])) {
        await sleep(5);
      }
      if (!first) {
        return;
      }
      this.emit('download', {
        suggestedFilename: () => first.name.replace(PARTIAL, ''),
        path: async () => (await done).path(),
      });
      await done;
    }
  }

  async waitForEvent(event) {
    if (event === 'download') {
      return nextDownload(this.downloadFolder());
    }
    if (event === 'filechooser') {
      return this.fileChooser();
    }
    throw new Unsupported(`the event ${event}`, 'not offered for this engine');
  }

  emit(event, value) {
    for (const listener of this.listeners.get(event) || []) {
      listener(value);
    }
    if (event === 'request') {
      this.contextOf.emit(event, value);
    }
  }

  // A function and its one argument, run in the page; its value, awaited.
  evaluate(body, arg) {
    return this.run(typeof body === 'function' ? `(${body})(${JSON.stringify(arg)})` : body);
  }

  locator(selector) {
    return new Locator(this, selector);
  }

  // An element's innerText as the engine gives it.
  renderedText(text) {
    return text;
  }

  $$eval(selector, body, arg) {
    return this.locator(selector).on(body, arg, true);
  }

  async waitForFunction(body, arg, { timeout = 30000, polling = 10 } = {}) {
    const until = Date.now() + timeout;
    for (;;) {
      // A page between two documents has nothing to answer: asked again.
      const value = await this.evaluate(body, arg).catch((error) => (Date.now() < until ? undefined : Promise.reject(error)));
      if (value) {
        return value;
      }
      if (Date.now() >= until) {
        throw new Error(`waiting for ${body} timed out after ${timeout} ms`);
      }
      await sleep(polling);
    }
  }

  waitFor(selector, { state = 'attached', timeout } = {}) {
    return this.waitForFunction(`(() => {
      const element = (${query})(${JSON.stringify(selector)})[0];
      return element !== undefined && (${state === 'attached'} || element.getClientRects().length > 0);
    })()`, undefined, { timeout });
  }

  waitForSelector(selector, options) {
    return this.waitFor(selector, { state: 'visible', ...options });
  }

  waitForTimeout(milliseconds) {
    return sleep(milliseconds);
  }

  title() {
    return this.evaluate(() => document.title);
  }

  async click(selector) {
    const { x, y } = await this.locator(selector).centre();
    await this.clickAt(x, y);
  }

  async tap(selector) {
    const { x, y } = await this.locator(selector).centre();
    await this.tapAt(x, y);
  }

  // A script file run in the page, whatever its rules for scripts.
  async addScriptTag({ path: file }) {
    await this.run(`(() => { ${await readFile(file, 'utf8')}\n})()`);
  }

  setViewportSize({ width, height }) {
    return this.resize(width, height);
  }
}

// The listeners of a context and the pages it holds.
export class FacadeContext {
  constructor() {
    this.listeners = new Map();
  }

  on(event, listener) {
    this.listeners.set(event, [...(this.listeners.get(event) || []), listener]);
  }

  emit(event, value) {
    for (const listener of this.listeners.get(event) || []) {
      listener(value);
    }
  }

  // A file to hand to a file field, in a folder the context removes.
  async uploadFile(name, bytes) {
    this.uploads ??= await mkdtemp(path.join(tmpdir(), 'bosco-upload-'));
    const file = path.join(this.uploads, name);
    await writeFile(file, bytes);
    return file;
  }

  async removeUploads() {
    if (this.uploads) {
      await rm(this.uploads, { recursive: true, force: true });
    }
  }

  newCDPSession() {
    throw new Unsupported('a DevTools session', 'the DevTools protocol is Chromium\'s own');
  }
}
