#!/usr/bin/env node
// Serves the built web game (build/web/site) on this machine, with the
// cross-origin isolation headers that the game's shared memory needs.
//   node web/server.mjs [--port N] [--host ADDRESS] [--root FOLDER]
//
// Only regular files whose real path lies inside the folder are sent; a
// request it cannot read gets 400 and the server goes on; a connection that
// sends and reads nothing for 30 s is closed, and a file is closed when its
// client goes. Files go out gzipped to clients that take it: each file is
// compressed once, on its first such request, and the copy kept in memory.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { Readable, pipeline } from 'node:stream';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
export const defaultRoot = path.resolve(here, '..', 'build', 'web', 'site');
const defaultIdleTimeoutMs = 30_000;
// The compressed copies kept in memory (the built site needs about 19 MB).
const compressedBudgetBytes = 256 << 20;
// A copy that saves less than a tenth is not worth the client's decoding.
const worthwhileRatio = 0.9;
// The largest write of an answer (see closeIdleConnections).
const writeBytes = 64 << 10;

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.wav': 'audio/wav',
  '.png': 'image/png',
};

// On every answer: the page's shared memory needs the isolation headers, and
// no browser is to guess a type other than the one sent.
const commonHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
  'X-Content-Type-Options': 'nosniff',
};

// The decoded path that a request target names, or null when the target is
// malformed: not a path from "/" nor an absolute http address, a path that
// begins with "//" (it would read as a host name), an undecodable escape or a
// NUL.
export function requestPath(target) {
  let pathPart;
  if (target.startsWith('/')) {
    if (target.startsWith('//')) return null;
    pathPart = target.split(/[?#]/, 1)[0];
  } else if (/^https?:\/\//i.test(target)) {
    try {
      pathPart = new URL(target).pathname;
    } catch {
      return null;
    }
  } else {
    return null;
  }
  let decoded;
  try {
    decoded = decodeURIComponent(pathPart);
  } catch {
    return null;
  }
  return decoded.includes('\0') ? null : decoded;
}

// The file a decoded request path names inside `root`, or null when it
// leaves it. Links are not looked at here: `findFile` follows them.
export function resolveInRoot(root, decodedPath) {
  const file = path.resolve(root, `.${path.posix.normalize(`/${decodedPath}`)}`);
  return isInside(root, file) ? file : null;
}

function isInside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

// The regular file a request names, after every link, with its stats; null
// when there is none or its real path lies outside the real root. A folder
// stands for its index.html.
async function findFile(realRoot, decodedPath) {
  const named = resolveInRoot(realRoot, decodedPath);
  if (named === null) return null;
  for (const candidate of [named, path.join(named, 'index.html')]) {
    let real;
    let stats;
    try {
      real = await fsp.realpath(candidate);
      stats = await fsp.stat(real);
    } catch {
      return null;
    }
    if (!isInside(realRoot, real)) return null;
    if (stats.isFile()) return { path: real, stats };
    if (!stats.isDirectory()) return null;
  }
  return null;
}

// Opens the file found: never a link put in its place since, and never waits
// on a named pipe. Null when it is no longer the file that was found.
async function openFound(file) {
  const { O_RDONLY, O_NOFOLLOW = 0, O_NONBLOCK = 0 } = fs.constants;
  let handle;
  try {
    handle = await fsp.open(file.path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    const stats = await handle.stat();
    if (stats.isFile() && stats.ino === file.stats.ino && stats.dev === file.stats.dev) return handle;
  } catch {
    // gone, or not readable: not found
  }
  await handle?.close().catch(() => {});
  return null;
}

// Whether an Accept-Encoding header takes gzip: named or "*" with a weight
// above zero.
export function acceptsGzip(header) {
  if (!header) return false;
  let star = false;
  for (const item of header.split(',')) {
    const [name, ...parameters] = item.trim().toLowerCase().split(';');
    const weight = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    const accepted = weight === undefined || Number(weight.slice(2)) > 0;
    if (name.trim() === 'gzip') return accepted;
    if (name.trim() === '*') star = accepted;
  }
  return star;
}

// The one byte range a Range header asks of a file of `size` bytes:
// { start, end } (inclusive), 'unsatisfiable', or null to send the whole file
// (no header, several ranges, another unit, or a spelling not understood).
export function byteRange(header, size) {
  if (!header) return null;
  const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!match || (match[1] === '' && match[2] === '')) return null;
  let start;
  let end;
  if (match[1] === '') {
    const suffix = Number(match[2]);
    if (suffix === 0) return 'unsatisfiable';
    start = Math.max(0, size - suffix);
    end = size - 1;
  } else {
    start = Number(match[1]);
    end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
  }
  return start > end || start >= size ? 'unsatisfiable' : { start, end };
}

// The gzipped copies of the files, made once per version of a file and kept
// while the budget allows; concurrent first requests share one compression.
class CompressedCopies {
  #copies = new Map();  // real path -> { version, copy (promise of a Buffer or null), bytes }
  #bytes = 0;

  copyOf(file) {
    const { stats } = file;
    const version = `${stats.dev}:${stats.ino}:${stats.size}:${stats.mtimeMs}`;
    const kept = this.#copies.get(file.path);
    if (kept?.version === version) return kept.copy;
    if (kept) this.#forget(file.path, kept);
    // Until its size is known, a copy counts as large as the file.
    if (this.#bytes + stats.size > compressedBudgetBytes) return Promise.resolve(null);
    const entry = { version, bytes: stats.size, copy: null };
    this.#bytes += entry.bytes;
    entry.copy = gzipFile(file.path).then(
      (copy) => {
        const worthwhile = copy !== null && copy.length < stats.size * worthwhileRatio;
        this.#bytes -= entry.bytes;
        entry.bytes = worthwhile ? copy.length : 0;
        this.#bytes += entry.bytes;
        return worthwhile ? copy : null;
      },
      () => {
        this.#forget(file.path, entry);
        return null;
      },
    );
    this.#copies.set(file.path, entry);
    return entry.copy;
  }

  #forget(filePath, entry) {
    if (this.#copies.get(filePath) === entry) this.#copies.delete(filePath);
    this.#bytes -= entry.bytes;
    entry.bytes = 0;
  }
}

function gzipFile(filePath) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    pipeline(
      fs.createReadStream(filePath),
      zlib.createGzip(),
      async function* collect(source) {
        for await (const chunk of source) chunks.push(chunk);
      },
      (error) => (error ? reject(error) : resolve(Buffer.concat(chunks))),
    );
  });
}

function* slices(buffer) {
  for (let at = 0; at < buffer.length; at += writeBytes) yield buffer.subarray(at, at + writeBytes);
}

function reply(response, status, text, headers = {}) {
  const body = `${text}\n`;
  response.writeHead(status, {
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': Buffer.byteLength(body),
    ...commonHeaders,
    ...headers,
  });
  response.end(body);
}

async function handle(realRoot, copies, request, response) {
  const decodedPath = requestPath(request.url);
  if (decodedPath === null) {
    reply(response, 400, 'Bad request: not a path on this server.');
    return;
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    reply(response, 405, 'Only GET and HEAD are served.', { Allow: 'GET, HEAD' });
    return;
  }
  const file = await findFile(realRoot, decodedPath);
  if (file === null) {
    reply(response, 404, 'Not found.');
    return;
  }
  const size = file.stats.size;
  const headers = {
    'Content-Type': contentTypes[path.extname(file.path)] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
    'Accept-Ranges': 'bytes',
    Vary: 'Accept-Encoding',
    ...commonHeaders,
  };
  // Without validators to compare, a conditional range gets the whole file.
  const range = request.headers['if-range'] === undefined ? byteRange(request.headers.range, size) : null;
  if (range === 'unsatisfiable') {
    reply(response, 416, 'The range asked for lies past the end of the file.', { 'Content-Range': `bytes */${size}` });
    return;
  }
  // A range is of the file's own bytes, so it is never compressed.
  if (range === null && acceptsGzip(request.headers['accept-encoding'])) {
    const copy = await copies.copyOf(file);
    if (copy !== null) {
      response.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': copy.length });
      if (request.method === 'HEAD') response.end();
      else pipeline(Readable.from(slices(copy)), response, () => {});
      return;
    }
  }
  const { start, end } = range ?? { start: 0, end: size - 1 };
  const sendsBytes = request.method === 'GET' && size > 0;
  const opened = sendsBytes ? await openFound(file) : null;
  if (sendsBytes && opened === null) {
    reply(response, 404, 'Not found.');
    return;
  }
  if (range === null) {
    response.writeHead(200, { ...headers, 'Content-Length': size });
  } else {
    response.writeHead(206, { ...headers, 'Content-Length': end - start + 1, 'Content-Range': `bytes ${start}-${end}/${size}` });
  }
  if (!sendsBytes) {
    response.end();
    return;
  }
  // The pipeline closes the file when the client goes, or the transfer fails.
  pipeline(opened.createReadStream({ start, end, highWaterMark: writeBytes }), response, () => {});
}

// Closes every connection on which no byte has moved either way for
// `idleTimeoutMs`: nothing read from the client, and no write of the answer
// (at most `writeBytes`) taken whole by the system to send. The system takes
// more from a full send buffer only once a good part of it has drained (on
// loopback, about a MB), so a client must read about that much in the idle
// time to be seen reading. (The socket's own timeout does not serve: a write
// that the system has partly taken postpones it once more, so it fires after
// up to twice its time.)
function closeIdleConnections(server, idleTimeoutMs) {
  const watched = new Map();  // socket -> { moved, since }
  server.on('connection', (socket) => {
    watched.set(socket, { moved: -1, since: Date.now() });
    socket.once('close', () => watched.delete(socket));
  });
  const sweep = setInterval(() => {
    const now = Date.now();
    for (const [socket, seen] of watched) {
      const moved = socket.bytesRead + (socket.bytesWritten ?? 0) - socket.writableLength;
      if (moved !== seen.moved) {
        seen.moved = moved;
        seen.since = now;
      } else if (now - seen.since >= idleTimeoutMs) {
        socket.destroy();
      }
    }
  }, Math.min(1000, idleTimeoutMs / 4));
  sweep.unref();
  server.on('close', () => clearInterval(sweep));
}

// Starts serving; resolves to { url, close(), connections() } once listening.
// Port 0 takes any free port. `idleTimeoutMs` is how long a connection may
// send and read nothing before it is closed.
export function startServer({ root = defaultRoot, port = 8080, host = '127.0.0.1', idleTimeoutMs = defaultIdleTimeoutMs } = {}) {
  const absoluteRoot = path.resolve(root);
  if (!fs.existsSync(path.join(absoluteRoot, 'index.html'))) {
    return Promise.reject(new Error(`no built page in ${absoluteRoot}: build the web preset first (scripts/play_web.sh does)`));
  }
  const realRoot = fs.realpathSync(absoluteRoot);
  const copies = new CompressedCopies();
  // A request is a line and headers, no body: it must all come within the
  // idle time too (a client that sends a byte now and then).
  const server = http.createServer(
    { requestTimeout: idleTimeoutMs, headersTimeout: idleTimeoutMs, connectionsCheckingInterval: Math.min(idleTimeoutMs, 5000) },
    (request, response) => {
      handle(realRoot, copies, request, response).catch(() => {
        if (!response.headersSent) reply(response, 500, 'The server could not read the file.');
        else response.destroy();
      });
    },
  );
  closeIdleConnections(server, idleTimeoutMs);
  return new Promise((resolve, reject) => {
    server.once('error', (error) => {
      if (error.code === 'EADDRINUSE') reject(new Error(`port ${port} on ${host} is taken: choose another with --port`));
      else reject(error);
    });
    server.listen(port, host, () => {
      const address = server.address();
      const shownHost = address.family === 'IPv6' ? `[${address.address}]` : address.address;
      resolve({
        url: `http://${shownHost}:${address.port}/`,
        close: () =>
          new Promise((done) => {
            server.close(done);
            server.closeAllConnections();
          }),
        connections: () => new Promise((done, fail) => server.getConnections((error, count) => (error ? fail(error) : done(count)))),
      });
    });
  });
}

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === '--port') {
      const port = Number(value);
      if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`--port ${value} is not a port number`);
      options.port = port;
    } else if (name === '--host') {
      options.host = value;
    } else if (name === '--root') {
      options.root = value;
    } else {
      throw new Error(`unknown option ${name} (use --port, --host, --root)`);
    }
  }
  return options;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    const server = await startServer(parseArguments(process.argv.slice(2)));
    console.log(`NEVRIN 3D: open ${server.url} in a browser (Ctrl+C stops the server).`);
  } catch (error) {
    console.error(`server.mjs: ${error.message}`);
    process.exit(1);
  }
}
