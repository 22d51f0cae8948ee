// The core's calls as the page uses them (start, frame, tap, the socket and
// store answers ...), over the module's plain C exports (web/src/web_main.cpp).
// Texts cross as UTF-8 bytes copied into the module's memory for the length
// of one call; the frame's changes are read straight out of it.

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Runs call(pointer, size, pointer, size, ...) with each text copied into
// one block of the module's memory, freed afterwards.
function withTexts(module, texts, call) {
  const encoded = texts.map((text) => encoder.encode(String(text)));
  const total = encoded.reduce((sum, bytes) => sum + bytes.length, 0);
  const block = module._malloc(Math.max(total, 1));
  const args = [];
  let at = block;
  for (const bytes of encoded) {
    module.HEAPU8.set(bytes, at); // read after malloc: growing the memory replaces the view
    args.push(at, bytes.length);
    at += bytes.length;
  }
  try {
    return call(...args);
  } finally {
    module._free(block);
  }
}

function addFile(module, name, bytes) {
  const nameBytes = encoder.encode(name);
  const block = module._malloc(Math.max(nameBytes.length + bytes.length, 1));
  module.HEAPU8.set(nameBytes, block);
  module.HEAPU8.set(bytes, block + nameBytes.length);
  try {
    module._parvanta_add_file(block, nameBytes.length, block + nameBytes.length, bytes.length);
  } finally {
    module._free(block);
  }
}

export function coreOf(module) {
  const text = (call, ...texts) => withTexts(module, texts, call);
  return {
    get HEAP8() {
      return module.HEAP8;
    },
    // files: name -> Uint8Array of the data folder; url: the realtime
    // service, "" to play offline only.
    start(files, url) {
      for (const [name, bytes] of Object.entries(files)) addFile(module, name, bytes);
      text(module._parvanta_start, url);
    },
    // The element tree's changes since the last frame.
    frame(dt) {
      const size = module._parvanta_frame(dt);
      if (!size) return "";
      const at = module._parvanta_changes();
      return decoder.decode(module.HEAPU8.subarray(at, at + size));
    },
    tap: (id) => module._parvanta_tap(id) !== 0,
    setText: (id, value) => text((at, size) => module._parvanta_set_text(id, at, size), value),
    backKey: (down) => module._parvanta_back_key(down ? 1 : 0),
    setPaused: (paused) => module._parvanta_set_paused(paused ? 1 : 0),
    socketOpened: (handle) => module._parvanta_socket_opened(handle),
    socketMessage: (handle, frame) => text((at, size) => module._parvanta_socket_message(handle, at, size), frame),
    socketClosed: (handle, reason) => text((at, size) => module._parvanta_socket_closed(handle, at, size), reason),
    keepAliveTick: () => module._parvanta_keep_alive_tick(),
    purchaseInitialised: (offers) => text(module._parvanta_purchase_initialised, offers),
    purchaseInitialisationFailed: (reason) => text(module._parvanta_purchase_initialisation_failed, reason),
    purchaseCompleted: (productId, transactionId, origin) =>
      text(module._parvanta_purchase_completed, productId, transactionId, origin),
    purchaseFailed: (productId, failure, reason) => text(module._parvanta_purchase_failed, productId, failure, reason),
    adEnded: (showing, result) => text((at, size) => module._parvanta_ad_ended(showing, at, size), result),
  };
}
