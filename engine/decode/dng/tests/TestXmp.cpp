#include "TestXmp.h"

std::string TestXmp::core(const Attributes& attributes)
{
    std::string text = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                       "<rdf:Description rdf:about=\"\""
                       " xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\""
                       " xmlns:Qelt=\"http://ns.example.com/qelt/1.0/\"";
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + value + "\"";
    text += "/></rdf:RDF></x:xmpmeta>";
    return text;
}

std::string TestXmp::packet(const Attributes& attributes)
{
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" + core(attributes) +
           "<?xpacket end=\"w\"?>";
}
