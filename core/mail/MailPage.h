#pragma once
// The page made from a received message: its sender, recipient and subject as headings over
// its body, as HTML (UTF-8, no byte-order mark) turned into a PDF by an outside converter
// program. The converter gets the page and the output path; it may read only the page's work
// folder (the page's path without ".html"), where the body's embedded objects are.

#include <string>

class IMessage;

// A new, empty file in the system's temporary folder whose name starts with the prefix.
std::string MakeTempFileName(const std::string& prefix);

// The page: for an HTML body (it holds "<html", in any case) the headings go right after its first
// "<body…>" tag (a body without one stays as it is); any other body becomes
// "<html><body>" + headings + "<hr/><h2>" + body + "</h2></body></html>" with each "\r\n"
// as "<br>". From, To, subject and a plain body are HTML-encoded.
std::string MailPageHtml(const std::string& from, const std::string& to, const std::string& subject,
                         const std::string& body);

// Runs the converter on the page: "<converter>" "<page>" "<output>", killed after 80 s.
// The converter's exit code, or kProcTimedOut / kProcNotStarted.
int RunHtmlConverter(const std::string& converter, const std::string& page, const std::string& output);

// Renders the message as a PDF through the converter; the PDF's path, which exists only when
// the conversion succeeded. The work folder and the page are removed again.
std::string MailToHtml(const IMessage& message, const std::string& converter);
