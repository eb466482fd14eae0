<!DOCTYPE html>
<html lang="zh">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no">
<title>Demo start page</title>
<style>
  html, body { margin: 0; height: 100%; overflow: hidden; }
  body { font: 13px/1.35 "Noto Sans CJK SC", sans-serif; color: #eef; background: #123 linear-gradient(160deg, #1d3557, #102030); display: flex; flex-direction: column; }
  header { padding: 6px 10px; background: rgba(0,0,0,.35); display: flex; flex-wrap: wrap; gap: 2px 10px; align-items: baseline; }
  header b { font-size: 15px; }
  header span { color: #9bd; font-size: 11px; }
  main { flex: 1; display: flex; gap: 8px; padding: 8px; min-height: 0; }
  #controls { display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); gap: 6px; align-content: start; flex: 1; }
  button { font: inherit; padding: 7px 4px; border: 0; border-radius: 6px; background: #f4a261; color: #222; }
  button:active { background: #e76f51; }
  label { grid-column: span 2; display: flex; gap: 4px; align-items: center; font-size: 11px; }
  input { flex: 1; min-width: 0; font: inherit; padding: 3px; border-radius: 4px; border: 1px solid #557; }
  #log { flex: 1.3; margin: 0; padding: 6px; background: rgba(0,0,0,.45); border-radius: 6px; overflow-y: auto; white-space: pre-wrap; word-break: break-all; font: 11px/1.3 monospace; }
  /* A portrait phone: the controls take the full width above the log. */
  @media (max-aspect-ratio: 1/1) {
    main { flex-direction: column; }
    #controls { flex: none; }
    #log { flex: 1; }
  }
  .in { color: #8fd18f; } .out { color: #f4d35e; } .note { color: #9bd; }
</style>
</head>
<body>
<header><b>游戏演示</b><span>bridge: eventComplete → native, CallbackFromIOS ← native</span></header>
<main>
  <div id="controls">
    <button data-action="login">login</button>
    <button data-action="logout">logout</button>
    <button data-action="pay">pay</button>
    <button data-action="uploadGameRoleInfo">uploadGameRoleInfo</button>
    <button data-action="openStore">openStore</button>
    <button data-action="openResourseStore">openResourseStore</button>
    <button data-action="onOpenSuperDiscount">onOpenSuperDiscount</button>
    <button id="clear">clear log</button>
    <label>money <input id="money" value="6"></label>
    <label>role <input id="role_name" value="青龙"></label>
  </div>
  <pre id="log"></pre>
</main>
<script>
  "use strict";
  const log = document.getElementById("log");
  function note(kind, text) {
    const line = document.createElement("div");
    line.className = kind;
    line.textContent = (kind === "in" ? "← " : kind === "out" ? "→ " : "") + text;
    log.appendChild(line);
    log.scrollTop = log.scrollHeight;
  }
  const role = () => ({
    role_id: "10001", role_name: document.getElementById("role_name").value, role_level: "12",
    service_id: "1", service_name: "一区", power_value: "3200"
  });
  const payload = {
    pay: () => Object.assign(role(), {
      money: document.getElementById("money").value, good_name: "60元宝", remark: "demo",
      good_id: "gem60", game_order_sn: "demo-" + Date.now()
    }),
    uploadGameRoleInfo: role
  };
  function post(action) {
    const message = { action: action };
    if (payload[action]) message.data = payload[action]();
    const text = JSON.stringify(message);
    note("out", text);
    const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.eventComplete;
    if (handler) handler.postMessage(text); else note("note", "no native bridge on this page");
  }
  // What the native side calls with each message for the page (a JSON text).
  window.CallbackFromIOS = function (text) { note("in", String(text)); };
  document.querySelectorAll("button[data-action]").forEach(b => b.addEventListener("click", () => post(b.dataset.action)));
  document.getElementById("clear").addEventListener("click", () => { log.textContent = ""; });
  note("note", "start page loaded " + new Date().toLocaleTimeString());
  // A scripted demo: "?run=login,pay" posts those actions, one a second, from 4 s after the load.
  const scripted = (new URLSearchParams(location.search).get("run") || "").split(",").filter(Boolean);
  scripted.forEach((action, i) => setTimeout(() => post(action), 4000 + 1000 * i));
</script>
</body>
</html>
