// The site's own small server: `make serve`, the browser test and the
// measuring script all use it. Static files only, sent compressed with
// brotli or gzip to a browser that takes it (each file compressed once, and again when it
// changes), revalidated at every visit so a new build is seen at once. The
// page's answer names the game's code, so the browser fetches it beside the
// page's scripts rather than after them. Every answer forbids framing and
// sniffing and sends no referrer; a request for another host name (a
// rebinding DNS name pointing here) is refused, and so is one that names its
// host twice over (two Host headers, or a request line naming another host
// than its own); an idle connection, or one whose headers are slow to come,
// is closed.
//
//   node serve.mjs SITE_DIR      (HOST and PORT from the environment)
import { readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { hostname, networkInterfaces } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

export const DEFAULT_PORT = 8000;
export const DEFAULT_HOST = '127.0.0.1';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

const SECURITY = {
  'Content-Security-Policy': "frame-ancestors 'none'",
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
};
const PRELOAD = '<bosco.wasm>; rel=preload; as=fetch; type="application/wasm"; crossorigin';
// How long a connection may stay without a request, or a request unfinished.
export const IDLE_MS = 10000;

export function brotli(bytes) {
  return brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
}

// The bytes of a file of the site, plain and compressed, by its path; kept
// while the file's size and time stay the same.
const kept = new Map();

async function siteFile(file) {
  const info = await stat(file);
  if (!info.isFile()) {
    return null;
  }
  const tag = `"${info.size.toString(16)}-${Math.trunc(info.mtimeMs).toString(16)}"`;
  let entry = kept.get(file);
  if (!entry || entry.tag !== tag) {
    const plain = await readFile(file);
    entry = { tag, plain, gzip: gzipSync(plain, { level: 9 }), br: brotli(plain) };
    kept.set(file, entry);
  }
  return entry;
}

// The file a request names inside `root`, or null for one outside it.
function fileFor(root, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://site').pathname);
  } catch {
    return null;
  }
  const file = path.resolve(root, '.' + path.posix.normalize(name.endsWith('/') ? name + 'index.html' : name));
  return file.startsWith(root + path.sep) && !name.includes('\0') ? file : null;
}

// The names this server answers to, with their port: its own address, the
// loopback names, and when it listens on every interface, the machine's own
// addresses and name. On port 80 a browser leaves the port out, as the
// scheme's own.
function hostNames(host, port) {
  const names = new Set(['localhost', '127.0.0.1', '[::1]', host.includes(':') ? `[${host}]` : host]);
  if (host === '0.0.0.0' || host === '::') {
    names.add(hostname().toLowerCase());
    names.add(`${hostname().toLowerCase()}.local`);
    for (const address of Object.values(networkInterfaces()).flat()) {
      names.add(address.family === 'IPv6' ? `[${address.address}]` : address.address);
    }
  }
  const withPort = [...names].map((name) => `${name}:${port}`);
  return new Set(port === 80 ? [...withPort, ...names] : withPort);
}

// The hosts a request names in its Host headers, lowercased: a sound one
// names exactly one.
function hostHeaders(request) {
  const hosts = [];
  for (let i = 0; i < request.rawHeaders.length; i += 2) {
    if (request.rawHeaders[i].toLowerCase() === 'host') {
      hosts.push(request.rawHeaders[i + 1].toLowerCase());
    }
  }
  return hosts;
}

// Whether the request line names a path, or a whole http URL of one of
// these names (as a proxy would send it): no other host is ever asked for.
function targetIsOurs(url, names) {
  if (url.startsWith('/')) {
    return true;
  }
  try {
    // The URL's host leaves the scheme's default port out, as the names do.
    const target = new URL(url);
    return target.protocol === 'http:' && names.has(target.host);
  } catch {
    return false;
  }
}

function handler(root, names) {
  return async (request, response) => {
    for (const [name, value] of Object.entries(SECURITY)) {
      response.setHeader(name, value);
    }
    const hosts = hostHeaders(request);
    if (hosts.length !== 1 || !targetIsOurs(request.url, names())) {
      response.writeHead(400, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Bad request\n');
      return;
    }
    if (!names().has(hosts[0])) {
      response.writeHead(421, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Unknown host name\n');
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = fileFor(root, request.url);
    const entry = file && (await siteFile(file).catch(() => null));
    if (!entry) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Not found\n');
      return;
    }
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ETag: entry.tag,
      Vary: 'Accept-Encoding',
    };
    if (path.basename(file) === 'index.html') {
      headers.Link = PRELOAD;
    }
    if (request.headers['if-none-match'] === entry.tag) {
      response.writeHead(304, headers).end();
      return;
    }
    const accepted = request.headers['accept-encoding'] || '';
    const encoding = ['br', 'gzip'].find((name) => new RegExp(`\\b${name}\\b`).test(accepted));
    const body = encoding ? entry[encoding] : entry.plain;
    if (encoding) {
      headers['Content-Encoding'] = encoding;
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  };
}

// What node would answer a request it cannot take, but for a connection on
// which no request has begun (a browser's spare one, opened ahead of need):
// that one is closed without a word, as on any idle connection.
const CLIENT_ERRORS = {
  ERR_HTTP_REQUEST_TIMEOUT: '408 Request Timeout',
  HPE_HEADER_OVERFLOW: '431 Request Header Fields Too Large',
};

function answerClientError(error, socket) {
  if (socket.bytesRead > 0 && socket.writable && socket.bytesWritten === 0) {
    socket.write(`HTTP/1.1 ${CLIENT_ERRORS[error.code] || '400 Bad Request'}\r\nConnection: close\r\n\r\n`);
  }
  socket.destroy();
}

// Serves `root` on host:port (port 0: any free one); resolves to the server
// and the site's address once it listens, rejects with the listen error.
// Unfinished headers are looked for every tenth of `idle`, and found out by
// then: a request whose headers trickle in is closed within `idle`, however
// often a byte of them comes.
export function serve({ root, host = DEFAULT_HOST, port = DEFAULT_PORT, idle = IDLE_MS }) {
  let names = new Set();
  const checking = Math.max(1, Math.floor(idle / 10));
  const server = createServer({
    requestTimeout: idle - checking,
    headersTimeout: idle - checking,
    connectionsCheckingInterval: checking,
    keepAliveTimeout: Math.min(idle, 5000),
  }, handler(path.resolve(root), () => names));
  server.setTimeout(idle, (socket) => socket.destroy());
  server.on('clientError', answerClientError);
  server.once('listening', () => { names = hostNames(host, server.address().port); });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const shown = host.includes(':') ? `[${host}]` : host;
      resolve({ server, url: `http://${shown}:${server.address().port}/` });
    });
  });
}

async function main() {
  const root = process.argv[2];
  const host = process.env.HOST || DEFAULT_HOST;
  const port = Number(process.env.PORT || DEFAULT_PORT);
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: [HOST=address] [PORT=number] node serve.mjs SITE_DIR');
    process.exit(2);
  }
  try {
    await stat(path.join(root, 'index.html'));
  } catch {
    console.error(`serve: ${root} holds no site; build it first with: make web`);
    process.exit(1);
  }
  try {
    const { url } = await serve({ root, host, port });
    console.log(`Serving ${root} on ${url} (Ctrl-C stops it)`);
    if (host === '0.0.0.0' || host === '::') {
      for (const address of Object.values(networkInterfaces()).flat()) {
        if (address.family === 'IPv4' && !address.internal) {
          console.log(`  from another device on this network: http://${address.address}:${port}/`);
        }
      }
    }
  } catch (error) {
    if (error.code === 'EADDRINUSE') {
      console.error(`serve: port ${port} on ${host} is already in use; pick another one, for example: make serve PORT=${port === 8080 ? 8081 : 8080}`);
    } else if (error.code === 'EACCES') {
      console.error(`serve: port ${port} needs privileges this user lacks; pick one above 1023, for example: make serve PORT=8080`);
    } else {
      console.error(`serve: cannot listen on ${host}:${port}: ${error.message}`);
    }
    process.exit(1);
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main();
}
