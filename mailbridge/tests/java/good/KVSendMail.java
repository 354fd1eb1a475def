// Test double of the mail sending class: records the thirteen arguments of
// each call and answers with them, each as its text and its length in code
// units, so that a test sees exactly what reached Java.
public class KVSendMail {
    private int calls;

    public String SendMail(String hostname, String sender, String toAddress, String subject,
                           String replyTo, String message, String fileName, String charset,
                           String headerEncode, String addHtmlPart, String authType,
                           String authUser, String authPassword) {
        String[] args = {hostname, sender, toAddress, subject, replyTo, message, fileName,
                         charset, headerEncode, addHtmlPart, authType, authUser, authPassword};
        ++calls;
        StringBuilder answer = new StringBuilder("call " + calls + ":");
        for (String arg : args) {
            answer.append(arg == null ? "<null>" : "[" + arg + "]" + arg.length());
        }
        return answer.toString();
    }
}
