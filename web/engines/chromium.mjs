// Debian's Chromium through Playwright, whose page the tests are written
// against: every other engine offers the part of it they use.
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

export const NAME = 'chromium';

function chromiumPath() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on the PATH; install the package chromium or set CHROMIUM');
}

const ARGS = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];

// A headless Chromium; given a profile folder, one context kept there
// instead, with `options` for it.
export function launch(profile, options = {}) {
  if (profile) {
    return chromium.launchPersistentContext(profile, { executablePath: chromiumPath(), args: ARGS, ...options });
  }
  return chromium.launch({ executablePath: chromiumPath(), args: ARGS });
}
