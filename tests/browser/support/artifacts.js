// Where the suite keeps what a failing run needs to be understood: the last
// screenshot of every test, layout screenshots, server logs.
import path from "node:path";
import { fileURLToPath } from "node:url";

const HERE = path.dirname(fileURLToPath(import.meta.url));

export function artifactsDir() {
  return process.env.PARVANTA_BROWSER_ARTIFACTS || path.resolve(HERE, "../../../build/browser-artifacts");
}

// A file name from a test's name: letters, digits and dashes only.
export function artifactName(title) {
  return title.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "").slice(0, 80);
}
