import QtQuick
import Quorvane.Viewer

// The small picture on the player's button: a triangle (play), two bars
// (pause) or an arrow going round (replay), drawn in the label's colour.
Canvas {
    id: glyph
    // "play", "pause" or "replay", as the player says.
    property string kind: "play"
    property color color: "white"

    implicitWidth: 12
    implicitHeight: 12
    Accessible.ignored: true
    onKindChanged: requestPaint()
    onColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        const w = width, h = height
        ctx.reset()
        ctx.fillStyle = glyph.color
        ctx.strokeStyle = glyph.color
        if (glyph.kind === "pause") {
            ctx.fillRect(w * 0.12, 0, w * 0.28, h)
            ctx.fillRect(w * 0.60, 0, w * 0.28, h)
        } else if (glyph.kind === "replay") {
            ctx.lineWidth = Math.max(1.5, w / 7)
            ctx.beginPath()
            ctx.arc(w / 2, h / 2, w * 0.36, -Math.PI * 0.35, Math.PI * 1.45)
            ctx.stroke()
            // The arrow head at the arc's start, pointing on round.
            ctx.beginPath()
            ctx.moveTo(w * 0.58, 0)
            ctx.lineTo(w, h * 0.16)
            ctx.lineTo(w * 0.62, h * 0.42)
            ctx.closePath()
            ctx.fill()
        } else {
            ctx.beginPath()
            ctx.moveTo(w * 0.15, 0)
            ctx.lineTo(w * 0.95, h / 2)
            ctx.lineTo(w * 0.15, h)
            ctx.closePath()
            ctx.fill()
        }
    }
}
