// (VERSION and FILES are written above by the build.)
// Caches the whole client at install, so that the game starts with no
// network at all; a new build has a new VERSION, so its worker installs
// beside the old one, takes over at once and drops the old cache: the next
// start runs the new version (the browser looks for a new sw.js at every
// start; the server sends it uncached).
const CACHE = `parvanta-${VERSION}`;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((key) => key.startsWith("parvanta-") && key !== CACHE).map((key) => caches.delete(key))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  // The server's own endpoints are never cached: they say whether it is there.
  if (url.origin !== location.origin || ["/ws", "/healthz", "/metrics"].includes(url.pathname)) return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      const cached = await cache.match(request, { ignoreSearch: true });
      if (cached) return cached;
      try {
        return await fetch(request);
      } catch (error) {
        if (request.mode === "navigate") return (await cache.match("./")) || Response.error();
        throw error;
      }
    }),
  );
});

// A reminder tapped: back to the game's tab, or the game opened anew.
self.addEventListener("notificationclick", (event) => {
  event.notification.close();
  event.waitUntil(
    self.clients.matchAll({ type: "window", includeUncontrolled: true }).then((tabs) => {
      const tab = tabs.find((client) => "focus" in client);
      return tab ? tab.focus() : self.clients.openWindow("./");
    }),
  );
});
