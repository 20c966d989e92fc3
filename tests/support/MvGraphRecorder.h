/*
 * Turns drawing calls into text that a test can compare with an expected string. Most overrides
 * format their arguments through Add, which appends to calls; Joined then makes one string of the
 * list in call order. Nothing clears the list, so a reused recorder keeps its earlier lines.
 */
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MvwxClasses/Views/MvGraphInterpreter.h"

// A drawing surface that writes each call as one line; text is 6 pixels per byte wide
// and 10 high.
class MvGraphRecorder : public MvGraphSurface {
public:
    std::vector<std::string> calls;

    void SetColour(MvGraphColour c) override { Add("colour %d %d %d %d", c.r, c.g, c.b, c.a); }
    void SetPenWidth(int w) override { Add("pen %d", w); }
    void SetFont(int size, int weight, MvGraphColour c) override
    {
        Add("font %d %d %d %d %d %d", size, weight, c.r, c.g, c.b, c.a);
    }
    void Line(int x0, int y0, int x1, int y1) override { Add("line %d %d %d %d", x0, y0, x1, y1); }
    void Rectangle(int l, int t, int w, int h) override { Add("rect %d %d %d %d", l, t, w, h); }
    void Circle(int l, int t, int w, int h) override { Add("circle %d %d %d %d", l, t, w, h); }
    void Polygon(const int* xy, int count) override
    {
        std::string s = "poly";
        // count is in points and xy holds x and y in turn, so a triangle writes six numbers.
        for (int i = 0; i < 2 * count; ++i)
            s += " " + std::to_string(xy[i]);
        calls.push_back(s);
    }
    // Leaves no line in calls, so measuring does not alter the record.
    void MeasureText(std::string_view text, double& w, double& h) override
    {
        w = 6.0 * double(text.size());
        h = 10.0;
    }
    void Text(std::string_view text, int x, int y, double angle) override
    {
        // A quarter turn, 1.5708 rad, is written as 15708. The string is appended afterwards
        // because Add cuts its result at 255 characters.
        Add("text %d %d %ld ", x, y, std::lround(angle * 10000));  // angle in 1/10000 rad
        calls.back() += std::string(text);
    }
    void Clip(int l, int t, int w, int h) override { Add("clip %d %d %d %d", l, t, w, h); }
    void Unclip() override { calls.push_back("unclip"); }

    std::string Joined() const
    {
        std::string s;
        for (const std::string& c : calls)
            s += (s.empty() ? "" : "|") + c;
        return s;
    }

private:
    template <typename... A>
    void Add(const char* format, A... args)
    {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, format, args...);
        calls.push_back(buffer);
    }
};
