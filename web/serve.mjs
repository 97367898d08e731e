// The site's own small server: `make serve`, the browser test and the
// measuring script all use it. Static files only, sent gzip-compressed to a
// browser that takes it (each file compressed once, and again when it
// changes), revalidated at every visit so a new build is seen at once.
//
//   node serve.mjs SITE_DIR      (HOST and PORT from the environment)
import { readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { networkInterfaces } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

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
    entry = { tag, plain, gzipped: gzipSync(plain, { level: 9 }) };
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

function handler(root) {
  return async (request, response) => {
    response.setHeader('X-Content-Type-Options', 'nosniff');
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
    if (request.headers['if-none-match'] === entry.tag) {
      response.writeHead(304, headers).end();
      return;
    }
    const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    const body = gzip ? entry.gzipped : entry.plain;
    if (gzip) {
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  };
}

// Serves `root` on host:port (port 0: any free one); resolves to the server
// and the site's address once it listens, rejects with the listen error.
export function serve({ root, host = DEFAULT_HOST, port = DEFAULT_PORT }) {
  const server = createServer(handler(path.resolve(root)));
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
