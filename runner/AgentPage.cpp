/*
 * Builds the whole HTML page of one agent as a single string, with style sheet and script inlined.
 * html() reads the agent's entry and the snapshot, escapes their texts for the place they go to,
 * as markup or through scriptValue() for the script, and fills two templates: the body first, then
 * the document around it. Nothing is kept between calls. In the browser the script fetches the
 * same address every two seconds and copies over only the status and output texts, so a half-typed
 * order and open panels survive the refresh.
 */
#include "runner/AgentPage.h"

#include "runner/StatusLabel.h"
#include "runner/WireKeys.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::runner::AgentPage {

namespace {

// A JSON value placed inside a script: "<" is escaped so no text can close the script element.
QString scriptValue(const QJsonValue &value)
{
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2)).replace(QLatin1String("<"), QLatin1String("\\u003c"));
}

// Colours and font size are CSS variables, so the script changes the look by toggling the dark
// class on the root and setting --size. This text and the script are raw strings, which end at the
// first closing parenthesis followed by a double quote; neither may contain that pair.
const char *const style = R"(
:root{--bg:#ffffff;--fg:#1c1c1e;--dim:#6e6e73;--line:#e5e5ea;--well:#f2f2f7;--accent:#0a84ff}
:root.dark{--bg:#1c1c1e;--fg:#f2f2f7;--dim:#98989f;--line:#3a3a3c;--well:#2c2c2e}
*{box-sizing:border-box}
body{font:var(--size,14px) system-ui,sans-serif;background:var(--bg);color:var(--fg);margin:0;padding:12px;
 display:flex;flex-direction:column;gap:8px;height:100vh}
header{display:flex;align-items:baseline;gap:8px}h1{font-size:1.15em;margin:0}.dim{color:var(--dim)}
pre{flex:1;min-height:60px;margin:0;white-space:pre-wrap;border:1px solid var(--line);border-radius:8px;
 padding:8px;overflow:auto;font:0.86em ui-monospace,monospace;background:var(--well)}
form{display:flex;gap:6px}input,select,button{font:inherit;color:inherit;background:var(--bg);
 border:1px solid var(--line);border-radius:6px;padding:4px 8px}input{flex:1;min-width:0}
button,.button{cursor:pointer}.button{border:1px solid var(--line);border-radius:6px;padding:4px 8px}button.on{background:var(--accent);color:#fff;border-color:var(--accent)}
details{border:1px solid var(--line);border-radius:8px;padding:4px 8px}summary{cursor:pointer;color:var(--dim)}
.row{display:flex;flex-wrap:wrap;gap:6px;margin:6px 0}
#calls{font:0.8em ui-monospace,monospace;max-height:7em;overflow:auto;color:var(--dim);margin:4px 0 0}
)";

// Every control posts through `bridge`, the handler the application's card offers.
const char *const script = R"(
const out=document.getElementById('output');out.scrollTop=out.scrollHeight;
const order=document.getElementById('text');
function bridge(m){try{window.webkit.messageHandlers.corvane.postMessage(m)}catch(e){note('sin puente: '+e)}}
function note(t){const c=document.getElementById('calls');c.textContent=(t+'\n'+c.textContent).slice(0,4000)}
function val(id){return document.getElementById(id).value}
function applyPrefs(p){document.documentElement.classList.toggle('dark',p.look==='dark');
 if(p.size)document.documentElement.style.setProperty('--size',p.size+'px');
 document.getElementById('prefs').textContent=Object.keys(p).sort().map(k=>k+'='+p[k]).join(' · ')}
window.corvanePrefs=function(p){note('corvanePrefs '+JSON.stringify(p));applyPrefs(p)};
let dictating=false;
window.corvaneDictation=function(e){note('corvaneDictation '+JSON.stringify(e));
 if('listening' in e){dictating=e.listening;document.getElementById('dictate').classList.toggle('on',dictating)}
 if(typeof e.text==='string')order.value=e.text;
 if(e.error)document.getElementById('heard').textContent=e.error};
window.corvaneAction=function(a){note('corvaneAction '+JSON.stringify(a));
 if(a==='files')document.getElementById('more').open=true;
 if(a==='new'){order.value='';order.focus()}};
applyPrefs(Object.fromEntries(new URLSearchParams(location.search)));
let sheetOpen=false;
const act={
 terminal:()=>bridge({type:'terminal'}),
 escape:()=>bridge({type:'escape'}),
 reload:()=>bridge({type:'reload'}),
 focus:()=>bridge({type:'focus',agent:val('other')}),
 newAgent:()=>bridge({type:'newAgent',project:PROJECT,prompt:order.value,name:''}),
 fileSheet:()=>{sheetOpen=!sheetOpen;document.getElementById('fileSheet').classList.toggle('on',sheetOpen);
  bridge({type:'fileSheet',open:sheetOpen})},
 save:()=>{const bytes=new TextEncoder().encode(out.textContent);let s='';bytes.forEach(b=>s+=String.fromCharCode(b));
  bridge({type:'save',name:'salida.txt',data:btoa(s)})},
 openFile:()=>bridge({type:'openFile',path:val('path'),with:val('with')}),
 dictate:()=>bridge({type:'dictate',on:!dictating,lang:new URLSearchParams(location.search).get('dictationLang')||''}),
 scheduleDraft:()=>bridge({type:'scheduleDraft',prompt:order.value}),
 suggestion:()=>bridge({type:'suggestion',agent:ID,name:'Revisión diaria',prompt:order.value||'Revisa los cambios del día',
  project:PROJECT,kind:KIND,schedule:{kind:'daily',time:'09:00',days:[1,2,3,4,5]}}),
};
document.querySelectorAll('[data-act]').forEach(b=>b.addEventListener('click',()=>act[b.dataset.act]()));
document.addEventListener('keydown',e=>{if(e.key==='Escape')act.escape()});
document.getElementById('order').addEventListener('submit',async e=>{e.preventDefault();
 if(!order.value)return;
 await fetch('/api/agents/'+encodeURIComponent(ID)+'/order',{method:'POST',
  headers:{'Content-Type':'application/json','X-Corvane':'page'},body:JSON.stringify({text:order.value})});
 order.value=''});
setInterval(async()=>{const r=await fetch(location.href);if(!r.ok)return;
 const d=new DOMParser().parseFromString(await r.text(),'text/html');
 document.getElementById('status').textContent=d.getElementById('status').textContent;
 const end=out.scrollTop+out.clientHeight>=out.scrollHeight-4;
 out.textContent=d.getElementById('output').textContent;if(end)out.scrollTop=out.scrollHeight},2000);
)";

} // namespace

// The ids and data-act values in the markup are a contract with the script: it finds elements by
// id and calls the entry of `act` that data-act names, so renaming one side alone breaks a
// control. The refresh also depends on the ids status and output.
QString html(const QJsonObject &agent, const QJsonObject &snapshot, const QString &output, bool dark)
{
    const QString id = agent.value(key::id).toString();
    // This agent is left out of the choices, so when it is the only one the list is empty and the
    // focus control sends an empty id.
    QString others;
    for (const QJsonValue &value : snapshot.value(key::agents).toArray()) {
        const QString other = value[key::id].toString();
        if (other != id)
            others += QStringLiteral("<option value=\"%1\">%2</option>")
                          .arg(other.toHtmlEscaped(), value[key::name].toString().toHtmlEscaped());
    }
    QString status = statusLabel(agent.value(key::status).toString());
    // The detail is joined to the label before escaping, so the pair is escaped once, when it goes
    // into the body.
    if (agent.contains(QLatin1String("detail")))
        status += QStringLiteral(" · ") + agent.value(QLatin1String("detail")).toString();
    const QString cwd = agent.value(QLatin1String("cwd")).toString();

    // All five texts go in through one arg() call, which replaces the markers in a single pass.
    // Terminal output can hold something like %4, and chained calls would take that for a marker
    // and fill it with the agent list. `others` goes in as it stands because its parts are already
    // escaped. The dictation button needs type="button", since a plain button inside a form
    // submits it.
    const QString body =
        QStringLiteral(
            "<header><h1>%1</h1><span id=\"status\" class=\"dim\">%2</span></header>"
            "<pre id=\"output\">%3</pre>"
            "<form id=\"order\"><input id=\"text\" name=\"text\" placeholder=\"Escribe una orden\" autocomplete=\"off\">"
            "<button>Enviar</button><button type=\"button\" id=\"dictate\" data-act=\"dictate\">Dictar</button></form>"
            "<div class=\"row\"><button data-act=\"terminal\">Ver terminal</button>"
            "<button data-act=\"escape\">Salir</button><button data-act=\"reload\">Recargar</button>"
            "<button data-act=\"newAgent\">Nuevo agente</button><button data-act=\"scheduleDraft\">Programar</button>"
            "<button data-act=\"suggestion\">Sugerir rutina</button></div>"
            "<details id=\"more\"><summary>Archivos y agentes</summary>"
            "<div class=\"row\"><select id=\"other\">%4</select><button data-act=\"focus\">Ir al agente</button></div>"
            "<div class=\"row\"><input id=\"path\" value=\"%5\"><select id=\"with\"><option value=\"\">Abrir</option>"
            "<option value=\"finder\">Mostrar en carpeta</option><option value=\"vscode\">Abrir en el editor</option></select>"
            "<button data-act=\"openFile\">Abrir archivo</button></div>"
            "<div class=\"row\"><button data-act=\"save\">Guardar la salida</button>"
            "<button id=\"fileSheet\" data-act=\"fileSheet\">Panel de archivos</button>"
            "<label class=\"button\">Adjuntar archivos<input type=\"file\" multiple hidden></label></div>"
            "<div id=\"heard\" class=\"dim\"></div><div id=\"prefs\" class=\"dim\"></div><pre id=\"calls\"></pre></details>")
            .arg(agent.value(key::name).toString().toHtmlEscaped(), status.toHtmlEscaped(), output.toHtmlEscaped(),
                 others, (cwd + QStringLiteral("/")).toHtmlEscaped());

    // One arg() call again, as the finished body may hold percent signs followed by digits. The
    // script comes last in the body because it looks up elements as soon as it runs, with the
    // constants it uses declared just ahead of it. scriptValue() already gives quoted strings, so
    // the template adds no quotes around those three.
    return QStringLiteral("<!doctype html><html lang=\"es\"%1><head><meta charset=\"utf-8\"><title>%2</title>"
                          "<meta name=\"viewport\" content=\"width=device-width\"><style>%3</style></head><body>%4"
                          "<script>const ID=%5,PROJECT=%6,KIND=%7;%8</script></body></html>")
        .arg(dark ? QStringLiteral(" class=\"dark\"") : QString(), agent.value(key::name).toString().toHtmlEscaped(),
             QString::fromUtf8(style), body, scriptValue(id), scriptValue(agent.value(key::projectId)),
             scriptValue(agent.value(key::kind)), QString::fromUtf8(script));
}

} // namespace corvane::runner::AgentPage
