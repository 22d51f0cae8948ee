// The game's reminders in a browser: the Notifications API through the
// service worker (a page's own Notification objects do not work on phones).
// A page cannot deliver anything while it is closed, so the schedule is
// kept in localStorage: while the page is open each reminder is shown at
// its time (when the player allowed notifications); one whose time passed
// while the page was closed, or that could not be shown, stays in the
// schedule and the core takes it at the next start and shows it in the
// game itself (docs/reminders.md).
const KEY = "parvanta:reminders";
const MAX_TIMER_MS = 2 ** 31 - 1; // setTimeout's limit, about 24.8 days

function isReminder(entry) {
  return entry && Number.isInteger(entry.id) && typeof entry.title === "string" && typeof entry.body === "string" &&
    Number.isFinite(entry.at);
}

export class Reminders {
  constructor() {
    this.timers = new Map(); // id -> timeout
    this.entries = this.load();
    for (const entry of this.entries) this.arm(entry);
  }

  load() {
    try {
      const list = JSON.parse(localStorage.getItem(KEY) || "[]");
      if (!Array.isArray(list)) throw new Error("not a list");
      return list.filter(isReminder);
    } catch (error) {
      console.warn("reminders: the stored schedule is unreadable and starts empty", String(error));
      return [];
    }
  }

  save() {
    localStorage.setItem(KEY, JSON.stringify(this.entries));
  }

  // entry: { id, title, body, at (Unix seconds), channel, icon, reschedule }
  schedule(json) {
    let entry;
    try {
      entry = JSON.parse(json);
    } catch {
      entry = null;
    }
    if (!isReminder(entry)) {
      console.warn("reminders: not a reminder, nothing scheduled", json);
      return;
    }
    this.cancel(entry.id);
    this.entries.push(entry);
    this.save();
    this.arm(entry);
  }

  cancel(id) {
    clearTimeout(this.timers.get(id));
    this.timers.delete(id);
    const before = this.entries.length;
    this.entries = this.entries.filter((entry) => entry.id !== id);
    if (this.entries.length !== before) this.save();
  }

  cancelAll() {
    for (const timer of this.timers.values()) clearTimeout(timer);
    this.timers.clear();
    this.entries = [];
    this.save();
  }

  async clearShown() {
    const registration = await this.registration();
    for (const shown of (await registration?.getNotifications()) || []) shown.close();
  }

  // 0: not asked yet, 1: granted, 2: denied (or no notifications here).
  permission() {
    if (typeof Notification === "undefined") return 2;
    return { default: 0, granted: 1 }[Notification.permission] ?? 2;
  }

  requestPermission() {
    if (typeof Notification === "undefined") return;
    Notification.requestPermission().then((answer) => {
      if (answer === "granted") for (const entry of this.entries) this.arm(entry);
    });
  }

  // The reminders due by `now` (Unix seconds), oldest first, as JSON; they
  // leave the schedule.
  takeMissed(now) {
    const due = this.entries.filter((entry) => entry.at <= now).sort((a, b) => a.at - b.at);
    if (!due.length) return "[]";
    for (const entry of due) this.cancel(entry.id);
    return JSON.stringify(due);
  }

  arm(entry) {
    clearTimeout(this.timers.get(entry.id));
    const wait = entry.at * 1000 - Date.now();
    if (wait <= 0) return; // due already: the next start shows it
    this.timers.set(entry.id, setTimeout(() => this.fire(entry), Math.min(wait, MAX_TIMER_MS)));
  }

  async fire(entry) {
    this.timers.delete(entry.id);
    if (entry.at * 1000 > Date.now()) return this.arm(entry); // a timer shorter than the wait
    if (this.permission() !== 1) return; // kept for the next start
    const registration = await this.registration();
    if (!registration) return;
    try {
      await registration.showNotification(entry.title, { body: entry.body, tag: `parvanta-${entry.id}`,
        data: { channel: entry.channel } });
      this.cancel(entry.id);
    } catch (error) {
      console.warn("reminders: not shown; kept for the next start", String(error));
    }
  }

  async registration() {
    if (!("serviceWorker" in navigator)) return null;
    try {
      return await navigator.serviceWorker.ready;
    } catch {
      return null;
    }
  }
}
