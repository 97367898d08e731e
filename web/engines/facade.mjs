// The part of Playwright's page that the browser tests use, for the engines
// Playwright does not drive: each engine's module gives a few primitives
// (run a script, keys, a click or a tap at a point, a navigation, a
// screenshot, the window's size) and everything else is built on them here.
// What an engine's driver cannot do at all throws Unsupported, which the
// tests report as a skip with its reason.
import { existsSync, readFileSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, readFile, rename, rm, stat, writeFile } from 'node:fs/promises';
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

// The files a browser is still writing into a folder, by their names:
// Firefox writes a download under a name of its own ending in `.part`
// beside an empty file of the final name, and renames it over that file
// once it is whole; GLib, under which WebKitGTK saves, writes a file whole
// under a hidden name and renames it.
const PARTIAL = /\.(part|download|wkdownload)$|^\.goutputstream-/;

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

// How often a folder is looked at; how long a file's size must hold, with
// nothing written beside it, for the file to be whole; and how long a wait
// for a download lasts, as Playwright's does.
const LOOK_MS = 20;
const HOLD_MS = 100;
const DOWNLOAD_MS = 30000;

// The downloads of a context, from the folder its browser saves them in.
// A file is whole once no file is being written beside it and its size has
// held for HOLD_MS; it is then moved out of the folder into
// one of its own, so each is handed over exactly once, and the browser
// keeps the name the page gave for the next one. A download goes to the
// oldest wait for one, or waits for the next, and is told to every
// listener as it ends.
export class Downloads {
  constructor(folder, closed) {
    Object.assign(this, { folder, closed, waits: [], waiting: [], listeners: [], taken: 0 });
    this.watching = this.watch();
  }

  async watch() {
    // Each file's size, and since when it has held.
    let held = new Map();
    while (!this.closed()) {
      const files = await folderFiles(this.folder).catch(() => []);
      const now = Date.now();
      const writing = files.some(({ name }) => PARTIAL.test(name));
      const seen = new Map();
      for (const { name, size } of writing ? [] : files) {
        const since = held.get(name)?.size === size ? held.get(name).since : now;
        if (now - since >= HOLD_MS) {
          await this.take(name);
        } else {
          seen.set(name, { size, since });
        }
      }
      held = seen;
      await sleep(LOOK_MS);
    }
  }

  async take(name) {
    const kept = path.join(this.folder, '.taken', String(++this.taken));
    await mkdir(kept, { recursive: true });
    const file = path.join(kept, name);
    if (!(await rename(path.join(this.folder, name), file).then(() => true, () => false))) {
      return;
    }
    const download = { suggestedFilename: () => name, path: async () => file };
    const wait = this.waits.shift();
    if (wait) {
      wait(download);
    } else {
      this.waiting.push(download);
    }
    for (const listener of this.listeners) {
      listener(download);
    }
  }

  // The oldest download not handed over yet, or the next to end.
  next(timeout = DOWNLOAD_MS) {
    if (this.waiting.length > 0) {
      return Promise.resolve(this.waiting.shift());
    }
    return new Promise((resolve, reject) => {
      const late = setTimeout(() => {
        this.waits.splice(this.waits.indexOf(wait), 1);
        reject(new Error(`no download in ${this.folder} within ${timeout} ms`));
      }, timeout);
      const wait = (download) => {
        clearTimeout(late);
        resolve(download);
      };
      this.waits.push(wait);
    });
  }

  // Once the context is closed: whatever it downloaded and nobody took
  // goes, so the next context of the same browser starts with none.
  async close() {
    await this.watching;
    for (const { name } of await folderFiles(this.folder).catch(() => [])) {
      await rm(path.join(this.folder, name), { force: true });
    }
  }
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
  // scrolled to first only if none of it is in view, and, as Playwright
  // has it, once the element has held still for a frame and is what a
  // click there reaches: a click at a point that a layout moved on since
  // lands on whatever is there by then, and is lost.
  async centre() {
    await this.page.waitFor(this.selector);
    return this.on(async (element, { selector, timeout }) => {
      const shown = (box) => box.bottom > 0 && box.top < innerHeight && box.right > 0 && box.left < innerWidth;
      if (!shown(element.getBoundingClientRect())) {
        element.scrollIntoView({ block: 'center', inline: 'center' });
      }
      const middle = () => {
        const box = element.getBoundingClientRect();
        return {
          x: (Math.max(box.left, 0) + Math.min(box.right, innerWidth)) / 2,
          y: (Math.max(box.top, 0) + Math.min(box.bottom, innerHeight)) / 2,
          box: [box.left, box.top, box.width, box.height].join(),
        };
      };
      // A frame, or a tenth of a second where the page draws none.
      const frame = () => new Promise((next) => {
        requestAnimationFrame(next);
        setTimeout(next, 100);
      });
      const until = performance.now() + timeout;
      let before = middle();
      for (;;) {
        await frame();
        const now = middle();
        const reached = document.elementFromPoint(now.x, now.y);
        if (now.box === before.box && reached && element.contains(reached)) {
          return { x: now.x, y: now.y };
        }
        if (performance.now() > until) {
          throw new Error(`${selector} did not hold still, or a click at its middle reaches ${reached?.outerHTML.slice(0, 80) ?? 'nothing'}`);
        }
        before = now;
      }
    }, { selector: this.selector, timeout: ACTIONABLE_MS });
  }
}

// How long an element has to hold still and in reach of a click.
const ACTIONABLE_MS = 5000;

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
    if (event === 'download') {
      this.contextOf.downloadsOf(this.downloadFolder()).listeners.push(listener);
      return;
    }
    this.listeners.set(event, [...(this.listeners.get(event) || []), listener]);
  }

  waitForEvent(event) {
    if (event === 'download') {
      return this.contextOf.downloadsOf(this.downloadFolder()).next();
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

  // The downloads into `folder`, watched from the first wait for one or
  // listener until the context closes.
  downloadsOf(folder) {
    this.downloadWatch ??= new Downloads(folder, () => this.closed);
    return this.downloadWatch;
  }

  // Once the context is closed: the files it made go.
  async removeFiles() {
    await this.downloadWatch?.close();
    await this.removeUploads();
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
