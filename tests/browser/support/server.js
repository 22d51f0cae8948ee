// A real parvanta-server on a free loopback port, serving the built client
// (--web) and the realtime service on the same port. The binary and the
// client folder come from the environment that run.sh sets.
import { spawn } from "node:child_process";
import { createWriteStream, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { artifactsDir } from "./artifacts.js";

const PORT_LINE = /listening port=(\d+)/;
const START_TIMEOUT_MS = 10_000;

export function serverBinary() {
  const binary = process.env.PARVANTA_SERVER;
  if (!binary) throw new Error("PARVANTA_SERVER is not set: run the suite through tests/browser/run.sh");
  return binary;
}

export function distDir() {
  const dist = process.env.PARVANTA_WEB_DIST;
  if (!dist) throw new Error("PARVANTA_WEB_DIST is not set: run the suite through tests/browser/run.sh");
  return dist;
}

export class Server {
  constructor(child, port, logPath, dataDir) {
    this.child = child;
    this.dataDir = dataDir;
    this.port = port;
    this.logPath = logPath;
    this.url = `http://127.0.0.1:${port}/`;
    this.exited = new Promise((resolve) =>
      child.once("exit", (code, signal) => {
        rmSync(dataDir, { recursive: true, force: true });
        resolve({ code, signal });
      }),
    );
  }

  // Starts one server; its log goes to the artifacts folder under `name`.
  static async start(name, { port = 0 } = {}) {
    mkdirSync(artifactsDir(), { recursive: true });
    const logPath = path.join(artifactsDir(), `${name}.server.log`);
    const log = createWriteStream(logPath, { flags: "a" });
    // A database of its own: servers of different tests never share friends.
    const dataDir = mkdtempSync(path.join(tmpdir(), `parvanta-${name.replace(/[^\w-]/g, "_")}-data-`));
    const args = ["--host", "127.0.0.1", "--port", String(port), "--web", distDir(), "--data-dir", dataDir];
    const child = spawn(serverBinary(), args, {
      stdio: ["ignore", "pipe", "pipe"],
    });
    child.stderr.pipe(log);
    const listening = await new Promise((resolve, reject) => {
      let seen = "";
      const timer = setTimeout(() => reject(new Error(`parvanta-server did not report its port; log: ${logPath}`)), START_TIMEOUT_MS);
      child.once("exit", (code) => {
        clearTimeout(timer);
        rmSync(dataDir, { recursive: true, force: true });
        reject(new Error(`parvanta-server exited with ${code} before listening; log: ${logPath}`));
      });
      child.stdout.on("data", (chunk) => {
        seen += chunk;
        const match = PORT_LINE.exec(seen);
        if (match) {
          clearTimeout(timer);
          resolve(Number(match[1]));
        }
      });
    });
    child.stdout.resume();
    return new Server(child, listening, logPath, dataDir);
  }

  // Stops the server as an operator would (SIGINT: graceful), then kills it
  // if it has not gone within the grace time.
  async stop(graceMs = 3000) {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return this.exited;
    this.child.kill("SIGINT");
    const timer = setTimeout(() => this.child.kill("SIGKILL"), graceMs);
    const result = await this.exited;
    clearTimeout(timer);
    return result;
  }
}
