// Debian's WebKitGTK: its MiniBrowser in automation mode on an Xvfb screen
// of its own, through WebKitWebDriver and selenium-webdriver's classic
// WebDriver (this WebKitWebDriver has no BiDi). Each context is a session of
// its own, so a new browser with empty storage. What classic WebDriver
// cannot see or set (requests, the network, scripts before the page's own)
// the site's server does for it; see intercept.mjs.
import { spawn } from 'node:child_process';
import { appendFileSync, openSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Builder, By, Key, Origin } from 'selenium-webdriver';
import { FacadeContext, FacadePage, Unsupported, fontSizes, globPattern } from './facade.mjs';
import { intercept } from './intercept.mjs';

export const NAME = 'webkit';
export const TOUCH = false;
export const NO_TOUCH = 'WebKitWebDriver on GTK has no touch input and no touch emulation, so the page\'s pointer is never coarse';

const MINIBROWSER = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const KEYS = {
  Enter: Key.ENTER,
  Tab: Key.TAB,
  Backspace: Key.BACK_SPACE,
  Delete: Key.DELETE,
  Escape: Key.ESCAPE,
  ArrowUp: Key.ARROW_UP,
  ArrowDown: Key.ARROW_DOWN,
  ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT,
  Home: Key.HOME,
  End: Key.END,
  Control: Key.CONTROL,
  Shift: Key.SHIFT,
  Alt: Key.ALT,
  Meta: Key.META,
};

const DOUBLE_CLICK_MS = 500;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    }).on('error', reject);
  });
}

// Polls `ready` until it holds, for at most `timeout` ms.
async function until(ready, timeout, what) {
  const end = Date.now() + timeout;
  while (!(await ready().catch(() => false))) {
    if (Date.now() > end) {
      throw new Error(`${what} not ready after ${timeout} ms`);
    }
    await sleep(50);
  }
}

class Page extends FacadePage {
  constructor(context, handle) {
    super(context);
    this.handle = handle;
    this.driver = context.driver;
  }

  async select() {
    if (this.contextOf.selected !== this.handle) {
      await this.driver.switchTo().window(this.handle);
      this.contextOf.selected = this.handle;
    }
  }

  async run(source) {
    await this.select();
    trace(`run ${source.slice(0, 60).replace(/\s+/g, ' ')}`);
    const result = await this.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${source})).then((value) => done({ value }),
        (error) => done({ error: String(error) }));`);
    if (result.error !== undefined) {
      throw new Error(result.error);
    }
    return result.value;
  }

  async pressKeys({ modifiers, key }) {
    await this.select();
    const actions = this.driver.actions();
    const keys = [...modifiers, key].map((name) => KEYS[name] || name);
    for (const down of keys) {
      actions.keyDown(down);
    }
    for (const up of keys.reverse()) {
      actions.keyUp(up);
    }
    await actions.perform();
  }

  async typeText(text) {
    await this.select();
    await this.driver.actions().sendKeys(text).perform();
  }

  // Two clicks at one spot closer in time than GTK's double-click are a
  // double click, which selects a word: the second waits as a person would.
  async clickAt(x, y) {
    await this.select();
    const last = this.contextOf.lastClick;
    if (last && Math.hypot(last.x - x, last.y - y) < 10) {
      await sleep(Math.max(0, last.at + DOUBLE_CLICK_MS - Date.now()));
    }
    this.contextOf.lastClick = { x, y, at: Date.now() };
    await this.driver.actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT }).click().perform();
  }

  // WebKitWebDriver on GTK has no touch input: a tap is a click there.
  tapAt(x, y) {
    return this.clickAt(x, y);
  }

  // The page's problems kept by the recorder, reported before it goes.
  async collect() {
    const kept = await this.run('window.__boscoProblems ? window.__boscoProblems.splice(0) : []').catch(() => []);
    for (const { kind, text } of kept) {
      this.emit(kind, { message: text, type: () => 'error', text: () => text, url: () => text });
    }
  }

  // The session loads pages without waiting, so a navigation is awaited
  // here: a document other than the one before, loaded, or only there.
  async navigate(go, { waitUntil = 'load' } = {}) {
    await this.collect();
    await this.run('window.__boscoLeft = true').catch(() => {});
    await go();
    await this.waitForFunction((loaded) => !window.__boscoLeft && (!loaded || document.readyState === 'complete'),
      waitUntil !== 'commit');
  }

  goto(url, options) {
    return this.navigate(() => this.driver.get(url), options);
  }

  reload() {
    return this.navigate(() => this.driver.navigate().refresh());
  }

  async resize(width, height) {
    await this.select();
    const window = this.driver.manage().window();
    const outer = await window.getRect();
    const inner = await this.evaluate(() => ({ width: innerWidth, height: innerHeight }));
    await window.setRect({ width: width + outer.width - inner.width, height: height + outer.height - inner.height });
  }

  // WebKitGTK shoots the frame it drew last, which can be some answers
  // behind the page: two frames are drawn first, so the picture shows the
  // page as it stands.
  async screenshot({ path: file }) {
    await this.run('new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)))');
    await writeFile(file.replace(/\.png$/, `-${NAME}.png`), await this.driver.takeScreenshot(), 'base64');
  }

  addInitScript(script) {
    this.contextOf.hook.scripts.push(typeof script === 'function' ? `(${script})();` : script);
  }

  route(glob, handler) {
    this.contextOf.hook.routes.push({ pattern: globPattern(glob), handler });
  }

  // WebKitGTK keeps the line break that ends a last block, which the other
  // engines drop, as the rule for innerText does.
  renderedText(text) {
    return text.endsWith('\n') ? text.slice(0, -1) : text;
  }

  // Saved in the browser's home folder, under the name the page gave.
  downloadFolder() {
    return this.contextOf.browser.home;
  }

  // The field's dialog is kept shut by the recorder; the file goes straight
  // into the field, as the dialog would put it.
  fileChooser() {
    return {
      setFiles: async ({ name, buffer }) => {
        const file = await this.contextOf.uploadFile(name, buffer);
        await this.select();
        await this.driver.findElement(By.css('input[type=file]')).sendKeys(file);
      },
    };
  }

  emulateMedia() {
    throw new Unsupported('forced colours', 'WebKitGTK has no forced colours, and classic WebDriver no media emulation');
  }
}

class Context extends FacadeContext {
  constructor(browser, driver, site, options) {
    super();
    this.browser = browser;
    this.driver = driver;
    this.options = options;
    this.hook = site?.server ? intercept(site.server) : { scripts: [], routes: [], setOffline() {}, reset() {} };
    this.hook.reset();
    this.pages = [];
    this.selected = null;
  }

  async newPage() {
    let handle;
    if (this.pages.length === 0) {
      handle = await this.driver.getWindowHandle();
    } else {
      await this.driver.switchTo().newWindow('tab');
      handle = await this.driver.getWindowHandle();
    }
    this.selected = handle;
    const page = new Page(this, handle);
    this.pages.push(page);
    const { width, height } = this.options.viewport || { width: 1280, height: 800 };
    await page.resize(width, height);
    return page;
  }

  setOffline(offline) {
    this.hook.setOffline(offline);
  }

  // Storage, downloads and a script's clipboard need no permission here.
  grantPermissions() {}

  async close() {
    this.closed = true;
    trace('close');
    for (const page of this.pages) {
      await page.collect();
    }
    this.hook.reset();
    await this.driver.quit();
    await this.removeFiles();
  }
}

// What the driver, the browsers and this module say goes to
// BOSCO_WEBKIT_LOG, if set.
const LOG = process.env.BOSCO_WEBKIT_LOG;

function trace(text) {
  if (LOG) {
    appendFileSync(LOG, `${new Date().toISOString()} ${text}\n`);
  }
}

// Starting a browser, WebKitWebDriver now and then never answers; it is
// started again and asked once more, as often as this.
const SESSION_TRIES = 3;
const SESSION_MS = 30000;

class Browser {
  constructor(display, xvfb, home) {
    Object.assign(this, { display, xvfb, home });
  }

  async startDriver() {
    this.webdriver?.kill();
    const port = await freePort();
    const log = LOG ? openSync(LOG, 'a') : 'ignore';
    this.webdriver = spawn('WebKitWebDriver', [`--port=${port}`], {
      stdio: ['ignore', log, log],
      env: { ...process.env, DISPLAY: `:${this.display}`, HOME: this.home, XDG_DOWNLOAD_DIR: this.home },
    });
    this.url = `http://127.0.0.1:${port}`;
    await until(async () => (await fetch(`${this.url}/status`)).ok, 10000, 'WebKitWebDriver');
  }

  async session(args) {
    for (let attempt = 1; ; ++attempt) {
      const build = new Builder().usingServer(this.url).withCapabilities({
        browserName: 'MiniBrowser',
        pageLoadStrategy: 'none',
        'webkitgtk:browserOptions': { binary: MINIBROWSER, args },
      }).build();
      const late = sleep(SESSION_MS).then(() => null);
      trace(`session ${attempt}: asked of ${this.url}`);
      const driver = await Promise.race([Promise.resolve(build), late]).catch((error) => {
        trace(`session ${attempt}: ${error.message}`);
        return null;
      });
      if (driver) {
        trace(`session ${attempt}: started`);
        return driver;
      }
      Promise.resolve(build).then((slow) => slow.quit(), () => {});
      if (attempt === SESSION_TRIES) {
        throw new Error(`WebKitWebDriver started no browser in ${SESSION_TRIES} tries`);
      }
      await this.startDriver();
    }
  }

  async newContext(options = {}, site = null) {
    if (options.javaScriptEnabled === false) {
      throw new Unsupported('a page without scripts', 'in a MiniBrowser with scripts off, a script of '
        + 'WebKitWebDriver run while the page loads now and then never answers, so the page cannot be read');
    }
    const driver = await this.session(['--automation', '--javascript-can-access-clipboard=true']);
    await driver.manage().setTimeouts({ script: 60000 });
    return new Context(this, driver, site, options);
  }

  async close() {
    this.webdriver.kill();
    this.xvfb.kill();
    await rm(this.home, { recursive: true, force: true });
  }
}

// An Xvfb screen on a free display, WebKitWebDriver on it; given a profile
// folder, one context instead, in a passing profile as every session of
// WebKitWebDriver has.
export async function launch(profile, options = {}) {
  if (Object.keys(fontSizes(profile)).length > 0) {
    throw new Unsupported('font sizes', 'MiniBrowser takes on its command line only the settings that are text '
      + 'or yes and no, not its font sizes, and WebKitWebDriver sets none');
  }
  const browser = await start();
  if (!profile) {
    return browser;
  }
  const context = await browser.newContext(options);
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    await browser.close();
  };
  return context;
}

async function start() {
  // Xvfb picks the display and writes its number on the pipe.
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1400x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.endsWith('\n')) {
        resolve(Number(text));
      }
    });
    xvfb.once('exit', () => reject(new Error('Xvfb could not start')));
  });
  const browser = new Browser(display, xvfb, await mkdtemp(path.join(tmpdir(), 'bosco-webkit-')));
  // Stopped with the test, however it ends.
  process.once('exit', () => {
    browser.webdriver?.kill();
    xvfb.kill();
  });
  await browser.startDriver();
  return browser;
}
