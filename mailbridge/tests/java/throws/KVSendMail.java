// A mail sending class whose SendMail throws.
public class KVSendMail {
    public String SendMail(String hostname, String sender, String toAddress, String subject,
                           String replyTo, String message, String fileName, String charset,
                           String headerEncode, String addHtmlPart, String authType,
                           String authUser, String authPassword) {
        throw new IllegalStateException("SendMail fails for " + hostname);
    }
}
