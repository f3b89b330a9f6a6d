// The local server under load and under attack, on loopback only, bounded in
// requests and time. Starts web/server.mjs as its own process on the built
// site and prints requests a second and latency for a small file and for the
// big pack (plain and gzipped), then the server's descriptors and memory
// before, during and after abandoned downloads, clients that never read, and
// malformed requests.
//   node web/test/server_load.mjs [--runs N] [--seconds S] [--site FOLDER] [--server-descriptors N]
// With wrk installed (scripts/packages.txt) the small file is measured by wrk
// as well: a client in C on its own threads, where this one shares one thread.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const options = { runs: 3, seconds: 5, site: path.resolve(here, '..', '..', 'build', 'web', 'site') };
for (let i = 2; i < process.argv.length; i += 2) {
  const [name, value] = [process.argv[i], process.argv[i + 1]];
  if (name === '--runs') options.runs = Number(value);
  else if (name === '--seconds') options.seconds = Number(value);
  else if (name === '--site') options.site = path.resolve(value);
  else if (name === '--server-descriptors') options.serverDescriptors = Number(value);
  else throw new Error(`unknown option ${name} (use --runs, --seconds, --site, --server-descriptors)`);
}
const bigFile = '/data/ruvar.bor';
if (!fs.existsSync(path.join(options.site, bigFile))) {
  console.error(`server_load.mjs: no ${bigFile} in ${options.site}: build the site first (scripts/web_test.sh does)`);
  process.exit(1);
}
const smallFile = '/index.html';
const sleep = (milliseconds) => new Promise((done) => setTimeout(done, milliseconds));

// ---- The server, in a process of its own ----
// --server-descriptors N starts it under `ulimit -n N`, as a small machine might.
const serverCommand = [process.execPath, path.join(here, '..', 'server.mjs'), '--port', '0', '--root', options.site];
const child = options.serverDescriptors
  ? spawn('sh', ['-c', `ulimit -n ${Number(options.serverDescriptors)} && exec "$@"`, 'sh', ...serverCommand], { stdio: ['ignore', 'pipe', 'inherit'] })
  : spawn(serverCommand[0], serverCommand.slice(1), { stdio: ['ignore', 'pipe', 'inherit'] });
const serverUrl = await new Promise((resolve, reject) => {
  let text = '';
  child.stdout.on('data', (chunk) => {
    text += chunk;
    const match = /open (http:\/\/\S+) in a browser/.exec(text);
    if (match) resolve(new URL(match[1]));
  });
  child.on('exit', (code) => reject(new Error(`the server ended with ${code}`)));
});
const target = { host: serverUrl.hostname, port: Number(serverUrl.port) };
process.on('exit', () => child.kill());

function serverState() {
  const descriptors = fs.readdirSync(`/proc/${child.pid}/fd`).length;
  const status = fs.readFileSync(`/proc/${child.pid}/status`, 'utf8');
  const rssKb = Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
  return { descriptors, rssMb: Math.round(rssKb / 1024) };
}

// ---- Load: `concurrency` clients on kept-alive connections for `seconds` ----
function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * fraction))];
}

async function load({ requestPath, gzip, concurrency, seconds, maxRequests }) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: concurrency });
  const headers = gzip ? { 'Accept-Encoding': 'gzip' } : {};
  const latencies = [];
  let bytes = 0;
  let failures = 0;
  const started = performance.now();
  const deadline = started + seconds * 1000;
  const one = () =>
    new Promise((resolve) => {
      const sent = performance.now();
      http
        .get({ ...target, path: requestPath, headers, agent }, (response) => {
          response.on('data', (chunk) => (bytes += chunk.length));
          response.on('end', () => {
            if (response.statusCode !== 200) failures += 1;
            latencies.push(performance.now() - sent);
            resolve();
          });
        })
        .on('error', () => {
          failures += 1;
          resolve();
        });
    });
  let issued = 0;
  const client = async () => {
    while (performance.now() < deadline && issued < maxRequests) {
      issued += 1;
      await one();
    }
  };
  await Promise.all(Array.from({ length: concurrency }, client));
  const elapsed = (performance.now() - started) / 1000;
  agent.destroy();
  latencies.sort((a, b) => a - b);
  return {
    perSecond: latencies.length / elapsed,
    megabytesPerSecond: bytes / elapsed / 1e6,
    median: percentile(latencies, 0.5),
    p99: percentile(latencies, 0.99),
    requests: latencies.length,
    failures,
  };
}

function wrk(requestPath, gzip, seconds) {
  try {
    const args = ['-t', '4', '-c', '32', '-d', `${seconds}s`, '--latency'];
    if (gzip) args.push('-H', 'Accept-Encoding: gzip');
    const out = execFileSync('wrk', [...args, `http://${target.host}:${target.port}${requestPath}`], { encoding: 'utf8' });
    const perSecond = Number(/Requests\/sec:\s+([\d.]+)/.exec(out)[1]);
    const toMs = (text) => {
      const [, value, unit] = /([\d.]+)(us|ms|s)/.exec(text);
      return Number(value) * { us: 0.001, ms: 1, s: 1000 }[unit];
    };
    return { perSecond, median: toMs(/^\s+50%\s+(\S+)/m.exec(out)[1]), p99: toMs(/^\s+99%\s+(\S+)/m.exec(out)[1]) };
  } catch (error) {
    console.log(`  wrk did not run: ${error.message.split('\n')[0]}`);
    return null;
  }
}

function range(values, digits = 0) {
  const sorted = [...values].sort((a, b) => a - b);
  const f = (v) => v.toFixed(digits);
  return `${f(percentile(sorted, 0.5))} (${f(sorted[0])} to ${f(sorted[sorted.length - 1])})`;
}

const scenarios = [
  { name: 'small file (index.html), 16 clients', requestPath: smallFile, gzip: false, concurrency: 16, maxRequests: 200000 },
  { name: 'small file gzipped, 16 clients', requestPath: smallFile, gzip: true, concurrency: 16, maxRequests: 200000 },
  { name: 'big pack (ruvar.bor), 4 clients', requestPath: bigFile, gzip: false, concurrency: 4, maxRequests: 400 },
  { name: 'big pack gzipped, 4 clients', requestPath: bigFile, gzip: true, concurrency: 4, maxRequests: 400 },
];
console.log(`load average at start: ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}; ${options.runs} runs of ${options.seconds} s each`);
// The first gzipped request of a file makes its compressed copy.
const firstGzip = performance.now();
await load({ requestPath: bigFile, gzip: true, concurrency: 1, seconds: 60, maxRequests: 1 });
console.log(`first gzipped request of the big pack (compresses it once): ${(performance.now() - firstGzip).toFixed(0)} ms`);
for (const scenario of scenarios) {
  const results = [];
  for (let run = 0; run < options.runs; ++run) results.push(await load({ ...scenario, seconds: options.seconds }));
  const failures = results.reduce((sum, r) => sum + r.failures, 0);
  console.log(
    `${scenario.name}: ${range(results.map((r) => r.perSecond))} requests/s, ` +
      `${range(results.map((r) => r.megabytesPerSecond))} MB/s, latency median ${range(results.map((r) => r.median), 2)} ms, ` +
      `p99 ${range(results.map((r) => r.p99), 2)} ms; ${failures} failed`,
  );
  if (scenario.requestPath === smallFile) {
    const byWrk = [];
    for (let run = 0; run < options.runs; ++run) byWrk.push(wrk(scenario.requestPath, scenario.gzip, options.seconds));
    if (byWrk.every(Boolean)) {
      console.log(
        `  by wrk (4 threads, 32 connections): ${range(byWrk.map((r) => r.perSecond))} requests/s, ` +
          `latency median ${range(byWrk.map((r) => r.median), 2)} ms, p99 ${range(byWrk.map((r) => r.p99), 2)} ms`,
      );
    }
  }
}

// ---- Attacks ----
function settle() {
  return sleep(1000);
}
async function isAnswering() {
  const result = await load({ requestPath: smallFile, gzip: false, concurrency: 1, seconds: 5, maxRequests: 1 });
  return result.failures === 0 && result.requests === 1;
}
function show(what, state) {
  console.log(`  ${what}: ${state.descriptors} descriptors, ${state.rssMb} MB resident`);
}

console.log('attacks (the server process):');
await settle();
const start = serverState();
show('before', start);

// Abandoned downloads: take the first bytes of the pack and go.
for (let round = 0; round < 300; ++round) {
  await new Promise((resolve) => {
    const socket = net.connect(target, () =>
      socket.write(`GET ${bigFile} HTTP/1.1\r\nHost: localhost${round % 2 ? '\r\nAccept-Encoding: gzip' : ''}\r\n\r\n`),
    );
    socket.once('data', () => {
      socket.destroy();
      resolve();
    });
    socket.on('error', resolve);
  });
}
await settle();
show('1 s after 300 abandoned downloads of the pack', serverState());

// Malformed request lines.
const malformed = ['//[', '//a:b/', '//%zz/', 'http://a:99999/', 'http://[::1/', '//user@/x', 'http://'];
let answered400 = 0;
for (let round = 0; round < 100; ++round) {
  for (const line of malformed) {
    const answer = await new Promise((resolve) => {
      const chunks = [];
      const socket = net.connect(target, () => socket.end(`GET ${line} HTTP/1.1\r\nHost: localhost\r\n\r\n`));
      socket.on('data', (chunk) => chunks.push(chunk));
      socket.on('close', () => resolve(Buffer.concat(chunks).toString('latin1')));
      socket.on('error', () => {});
    });
    if (answer.startsWith('HTTP/1.1 400 ')) answered400 += 1;
  }
}
console.log(`  ${answered400} of ${malformed.length * 100} malformed requests answered 400; still answering: ${await isAnswering()}`);

// Clients that ask for the pack and never read, and clients that send nothing.
const silent = [];
for (let i = 0; i < 300; ++i) {
  const socket = net.connect(target);
  socket.on('error', () => {});
  if (i % 3) {
    socket.on('connect', () => {
      socket.write(`GET ${bigFile} HTTP/1.1\r\nHost: localhost${i % 2 ? '\r\nAccept-Encoding: gzip' : ''}\r\n\r\n`);
      socket.pause();
    });
  }
  silent.push(socket);
}
await sleep(3000);
show('300 silent clients (200 not reading the pack, 100 sending nothing), 3 s in', serverState());
console.log(`  still answering others meanwhile: ${await isAnswering()}`);
await sleep(31_000);
show('34 s in (past the 30 s idle time)', serverState());
for (const socket of silent) socket.destroy();
await settle();
show('after', serverState());
console.log(`  still answering: ${await isAnswering()}`);
child.kill();
