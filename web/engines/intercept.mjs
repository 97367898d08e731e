// For an engine whose driver sees no request: the site's server itself
// routes requests (held, cut or answered), drops every connection as a
// network gone offline would, and adds scripts to its pages that run before
// the page's own.
const INIT_PATH = '/__bosco-init.js';
const hooks = new WeakMap();

// Runs first in every page the server sends: keeps the page's errors, its
// console errors, the resources it failed to load and those it fetched from
// another site for the test to read, and keeps a file field from opening a
// dialog no driver can answer.
function recorder() {
  const problems = [];
  window.__boscoProblems = problems;
  addEventListener('error', (event) => {
    if (event.target === window) {
      problems.push({ kind: 'pageerror', text: event.message });
    } else {
      problems.push({ kind: 'requestfailed', text: event.target.src || event.target.href });
    }
  }, true);
  addEventListener('unhandledrejection', (event) => problems.push({ kind: 'pageerror', text: String(event.reason) }));
  const error = console.error;
  console.error = (...parts) => {
    problems.push({ kind: 'console', text: parts.join(' ') });
    error.apply(console, parts);
  };
  // Every resource the page fetched, to tell those of other sites.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (!entry.name.startsWith(location.origin + '/')) {
        problems.push({ kind: 'request', text: entry.name });
      }
    }
  }).observe({ type: 'resource', buffered: true });
  document.addEventListener('click', (event) => {
    if (event.target instanceof HTMLInputElement && event.target.type === 'file') {
      event.preventDefault();
    }
  }, true);
}

export function intercept(server) {
  if (hooks.has(server)) {
    return hooks.get(server);
  }
  const sockets = new Set();
  const hook = {
    offline: false,
    scripts: [],
    routes: [],
    setOffline(offline) {
      hook.offline = offline;
      if (offline) {
        for (const socket of sockets) {
          socket.destroy();
        }
      }
    },
    reset() {
      hook.setOffline(false);
      hook.scripts = [];
      hook.routes = [];
    },
  };
  hooks.set(server, hook);
  server.on('connection', (socket) => {
    if (hook.offline) {
      socket.destroy();
      return;
    }
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  const [site] = server.listeners('request');
  server.removeAllListeners('request');
  server.on('request', async (request, response) => {
    const { pathname } = new URL(request.url, 'http://site');
    const url = `http://${request.headers.host}${request.url}`;
    const route = pathname === INIT_PATH ? undefined : hook.routes.find(({ pattern }) => pattern.test(url));
    if (route) {
      // A request aborted is a connection cut; one fulfilled, the answer given.
      const done = await new Promise((resolve) => route.handler({
        continue: async () => resolve(false),
        abort: async () => resolve(request.socket.destroy() && true),
        fulfill: async ({ status = 200, contentType = 'text/plain', body = '' }) =>
          resolve(response.writeHead(status, { 'Content-Type': contentType }).end(body) && true),
      }));
      if (done) {
        return;
      }
    }
    if (pathname === INIT_PATH) {
      response.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8', 'Cache-Control': 'no-store' });
      response.end([`(${recorder})();`, ...hook.scripts].join('\n'));
      return;
    }
    if (pathname.endsWith('/') || pathname.endsWith('.html')) {
      // The page whole and plain, its first script tag preceded by ours.
      delete request.headers['accept-encoding'];
      delete request.headers['if-none-match'];
      const writeHead = response.writeHead.bind(response);
      const end = response.end.bind(response);
      let head;
      response.writeHead = (status, headers) => {
        head = [status, headers];
        return response;
      };
      response.end = (body) => {
        const [status, headers] = head;
        // WebKitGTK's fetch of the game's code does not take the preload
        // this header asks for, and so asks for it twice: once, as in the
        // other engines, for a route to see one request.
        delete headers.Link;
        if (status === 200 && body) {
          body = Buffer.from(body.toString('utf8').replace('<script', `<script src="${INIT_PATH}"></script><script`));
          headers['Content-Length'] = body.length;
        }
        writeHead(status, headers);
        return end(body);
      };
    }
    site(request, response);
  });
  return hook;
}
