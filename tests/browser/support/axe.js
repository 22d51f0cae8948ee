// axe-core run inside the page: every screen a test reaches is checked with
// the rules of WCAG 2.1 A and AA and axe's best practices.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const AXE_SOURCE = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

// The screen as it settles: the animations that end (a window opening, a
// pawn walking) have ended, so that colours are read at their last value;
// the ones that never end (a waiting ring) are left running.
const SETTLE_TIMEOUT_MS = 2000;
function settled(page) {
  return page.evaluate((timeout) => {
    const ending = document.getAnimations().filter((a) => a.effect?.getTiming().iterations !== Infinity);
    return Promise.race([Promise.all(ending.map((a) => a.finished.catch(() => {}))),
      new Promise((resolve) => setTimeout(resolve, timeout))]);
  }, SETTLE_TIMEOUT_MS);
}

// The violations on the page as it stands, one line each ("rule: target").
export async function axeViolations(page) {
  await settled(page);
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.addScriptTag({ content: AXE_SOURCE });
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => ({ id: v.id, help: v.help, targets: v.nodes.map((n) => n.target.join(" ")) }));
  });
  return violations.map((v) => `${v.id} (${v.help}): ${v.targets.slice(0, 5).join(", ")}${v.targets.length > 5 ? ", ..." : ""}`);
}

// Collects the violations of each screen under its name, for one assertion
// at the end of a test: every screen is checked even when one fails.
export function axeAudit(page) {
  const found = [];
  const check = async (screen) => {
    for (const line of await axeViolations(page)) found.push(`${screen}: ${line}`);
  };
  check.found = found;
  return check;
}
