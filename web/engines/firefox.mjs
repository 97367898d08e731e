// Debian's Firefox ESR, headless, through puppeteer-core over WebDriver
// BiDi. Each context is a user context of one browser, with its own storage
// and service workers; downloads land in a folder of the browser's own.
import { execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { FacadeContext, FacadePage, Unsupported, fontSizes, globPattern } from './facade.mjs';

export const NAME = 'firefox';

function firefoxPath() {
  if (process.env.FIREFOX) {
    return process.env.FIREFOX;
  }
  try {
    return execFileSync('sh', ['-c', 'command -v firefox-esr || command -v firefox'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('no firefox-esr on the PATH; install the package firefox-esr or set FIREFOX');
  }
}

// A browser's preferences: scripts on or off, a touch screen's coarse
// pointer or a mouse's fine one, the font sizes of a profile.
function preferences(downloads, { scripts = true, touch = false }, { minimum, standard }) {
  return {
    ...(minimum ? { 'font.minimum-size.x-western': minimum } : {}),
    ...(standard ? { 'font.size.variable.x-western': standard } : {}),
    ...(touch ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 } : {}),
    'javascript.enabled': scripts,
    // Downloads saved at once in `downloads`, no dialog.
    'browser.download.folderList': 2,
    'browser.download.dir': downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.download.start_downloads_in_tmp_dir': false,
    'browser.download.alwaysOpenPanel': false,
    // The clipboard written by a script, as a test writes it, without a click.
    'dom.events.testing.asyncClipboard': true,
  };
}

class Page extends FacadePage {
  constructor(context, page) {
    super(context);
    this.page = page;
    page.on('pageerror', (error) => this.emit('pageerror', error));
    page.on('console', (message) => this.emit('console', message));
    page.on('requestfailed', (request) => this.emit('requestfailed', request));
    // A data: URL is no request to anyone, and Playwright reports none.
    page.on('request', (request) => {
      if (!request.url().startsWith('data:')) {
        this.emit('request', request);
      }
    });
  }

  run(source) {
    return this.page.evaluate(source);
  }

  async pressKeys({ modifiers, key }) {
    for (const modifier of modifiers) {
      await this.page.keyboard.down(modifier);
    }
    await this.page.keyboard.press(key);
    for (const modifier of modifiers.reverse()) {
      await this.page.keyboard.up(modifier);
    }
  }

  typeText(text) {
    return this.page.keyboard.type(text);
  }

  clickAt(x, y) {
    return this.page.mouse.click(x, y);
  }

  tapAt(x, y) {
    return this.page.touchscreen.tap(x, y);
  }

  async goto(url, { waitUntil } = {}) {
    if (waitUntil === 'commit') {
      // The document is there while its scripts may still be held.
      this.page.goto(url).catch(() => {});
      await this.waitForFunction((wanted) => location.href === wanted, url);
      return;
    }
    await this.page.goto(url);
  }

  async reload() {
    await this.page.reload();
  }

  resize(width, height) {
    return this.page.setViewport({ ...this.page.viewport(), width, height });
  }

  async screenshot({ path: file }) {
    await this.page.screenshot({ path: file.replace(/\.png$/, `-${NAME}.png`) });
  }

  addInitScript(script) {
    return this.page.evaluateOnNewDocument(script);
  }

  // Every request goes through the first route whose glob it matches.
  async route(glob, handler) {
    if (!this.routes) {
      this.routes = [];
      await this.page.setRequestInterception(true);
      this.page.on('request', (request) => {
        const route = this.routes.find(({ pattern }) => pattern.test(request.url()));
        if (!route) {
          request.continue();
          return;
        }
        route.handler({
          continue: () => request.continue(),
          abort: () => request.abort(),
          fulfill: ({ status = 200, contentType, body = '' }) => request.respond({ status, contentType, body }),
        });
      });
    }
    this.routes.push({ pattern: globPattern(glob), handler });
  }

  downloadFolder() {
    return this.contextOf.downloads;
  }

  async fileChooser() {
    const chooser = await this.page.waitForFileChooser();
    return {
      setFiles: async ({ name, buffer }) => chooser.accept([await this.contextOf.uploadFile(name, buffer)]),
    };
  }

  emulateMedia() {
    throw new Unsupported('forced colours', 'puppeteer emulates media only over Chromium\'s DevTools protocol, '
      + 'and Firefox forces its colours only for a whole browser, from its start');
  }
}

class Context extends FacadeContext {
  constructor(context, options, downloads) {
    super();
    this.context = context;
    this.options = options;
    this.downloads = downloads;
    this.pages = [];
  }

  async newPage() {
    const page = new Page(this, await this.context.newPage());
    const { viewport, isMobile = false, hasTouch = false, deviceScaleFactor = 1 } = this.options;
    if (viewport) {
      await page.page.setViewport({ ...viewport, isMobile, hasTouch, deviceScaleFactor });
    }
    this.pages.push(page);
    return page;
  }

  async setOffline(offline) {
    for (const page of this.pages) {
      await page.page.setOfflineMode(offline);
    }
  }

  async grantPermissions(permissions, { origin }) {
    // The clipboard is open to scripts by the profile's preferences.
    const rest = permissions.filter((name) => !name.startsWith('clipboard-'));
    if (rest.length > 0) {
      await this.context.overridePermissions(origin, rest);
    }
  }

  async close() {
    this.closed = true;
    await this.context.close();
    await this.removeFiles();
  }
}

// The context of a browser started for it alone, closed with it.
function ownContext(browser, options) {
  const context = new Context(browser.browser.defaultBrowserContext(), options, browser.downloads);
  context.close = async () => {
    context.closed = true;
    await browser.close();
    await context.removeFiles();
  };
  return context;
}

class Browser {
  constructor(browser, downloads, profile) {
    Object.assign(this, { browser, downloads, profile });
  }

  async newContext(options = {}) {
    const kind = { scripts: options.javaScriptEnabled !== false, touch: options.hasTouch === true };
    if (!kind.scripts || kind.touch) {
      // Firefox turns scripts off and makes its pointer coarse only for a
      // whole browser: one of its own.
      return ownContext(await start(null, kind), options);
    }
    return new Context(await this.browser.createBrowserContext(), options, this.downloads);
  }

  // Its folders go once the browser has ended, not before: puppeteer, when
  // Firefox takes more than 5 seconds to end (a busy machine), removes the
  // profile it made while Firefox still writes there, and half of it stays.
  async close() {
    const firefox = this.browser.process();
    await this.browser.close();
    if (firefox && firefox.exitCode === null && firefox.signalCode === null) {
      const ended = once(firefox, 'exit');
      const late = setTimeout(() => firefox.kill('SIGKILL'), END_MS);
      await ended;
      clearTimeout(late);
    }
    for (const folder of [this.downloads, this.profile].filter(Boolean)) {
      await rm(folder, { recursive: true, force: true, maxRetries: 3 });
    }
  }
}

// How long Firefox has to end once closed before it is killed.
const END_MS = 10000;

async function start(profile, kind = {}) {
  const sizes = fontSizes(profile);
  const downloads = await mkdtemp(path.join(tmpdir(), 'bosco-downloads-'));
  // A profile of its own when none is given, removed here with the browser.
  const own = profile ? null : await mkdtemp(path.join(tmpdir(), 'bosco-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath(),
    headless: true,
    extraPrefsFirefox: preferences(downloads, kind, sizes),
    userDataDir: profile || own,
  });
  return new Browser(browser, downloads, own);
}

// A headless Firefox; given a profile folder, one context kept there.
export async function launch(profile, options = {}) {
  const browser = await start(profile, { touch: options.hasTouch === true });
  if (!profile) {
    return browser;
  }
  return ownContext(browser, options);
}

