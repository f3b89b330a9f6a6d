#!/usr/bin/env node
// Serves the built web game (build/web/site) on this machine, with the
// cross-origin isolation headers that the game's shared memory needs.
//   node web/server.mjs [--port N] [--host ADDRESS] [--root FOLDER]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const defaultRoot = path.resolve(here, '..', 'build', 'web', 'site');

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

const isolationHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
};

// The file a request path names inside `root`, or null when it leaves it.
export function resolveInRoot(root, requestPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(requestPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const file = path.resolve(root, `.${path.posix.normalize(`/${decoded}`)}`);
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

function reply(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...isolationHeaders });
  response.end(`${text}\n`);
}

function handle(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    reply(response, 405, 'Only GET and HEAD are served.');
    return;
  }
  const url = new URL(request.url, 'http://localhost');
  let file = resolveInRoot(root, url.pathname);
  if (file === null) {
    reply(response, 404, 'Not found.');
    return;
  }
  fs.stat(file, (error, stats) => {
    if (!error && stats.isDirectory()) {
      file = path.join(file, 'index.html');
      stats = fs.existsSync(file) ? fs.statSync(file) : null;
    }
    if (error || !stats || !stats.isFile()) {
      reply(response, 404, 'Not found.');
      return;
    }
    response.writeHead(200, {
      'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': stats.size,
      'Cache-Control': 'no-cache',
      ...isolationHeaders,
    });
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    fs.createReadStream(file)
      .on('error', () => response.destroy())
      .pipe(response);
  });
}

// Starts serving; resolves to { url, close() } once listening. Port 0 takes
// any free port.
export function startServer({ root = defaultRoot, port = 8080, host = '127.0.0.1' } = {}) {
  const absoluteRoot = path.resolve(root);
  if (!fs.existsSync(path.join(absoluteRoot, 'index.html'))) {
    return Promise.reject(new Error(`no built page in ${absoluteRoot}: build the web preset first (scripts/play_web.sh does)`));
  }
  const server = http.createServer((request, response) => handle(absoluteRoot, request, response));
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
        close: () => new Promise((done) => server.close(done)),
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
